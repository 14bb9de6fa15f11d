// Messages in the locale's language: the placeholders translators reorder, and the choice of the
// language by the locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Language.h"
#include "Translate.h"

namespace {

TEST(FormatText, FillsPlaceholdersInTheOrderThePatternNames) {
  const std::vector<std::string> args = {"a.bmp", "7", "%1$s"};
  const struct {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"%1$s: %2$s", "a.bmp: 7"},
      {"%2$s then %1$s", "7 then a.bmp"},
      {"%1$s twice %1$s", "a.bmp twice a.bmp"},
      // An argument is text, never a pattern: a directive inside it stays as it is.
      {"[%3$s]", "[%1$s]"},
      {"100 %%", "100 %"},
      // No such argument, or no directive at all: left as written, nothing read past the end.
      {"%4$s %0$s %1$d %s %", "%4$s %0$s %1$d %s %"},
      {"%12345678901234567890$s", "%12345678901234567890$s"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatText(c.pattern, args), c.text);
  }
}

TEST(TrFormat, TurnsNumbersAndTextsIntoArguments) {
  EXPECT_EQ(TrFormat("invalid bitmap size (width %1$s, height %2$s)", -5, std::string("x")),
            "invalid bitmap size (width -5, height x)");
}

// The locale chooses the catalogue; the C locale, and a text the catalogue lacks, stay English.
TEST(Tr, SpeaksTheLocalesLanguage) {
  const struct {
    TLanguage language;
    const char* source;
    const char* text;
  } cases[] = {
      {TLanguage::English, "file not found", "file not found"},
      {TLanguage::Japanese, "file not found", "ファイルが見つかりません"},
      {TLanguage::Japanese, "no entry for this text", "no entry for this text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(LanguageName(c.language)) + ": " + c.source);
    const TLanguageScope language(c.language);
    EXPECT_STREQ(Tr(c.source), c.text);
  }
  const TLanguageScope language(TLanguage::Japanese);
  EXPECT_EQ(TrFormat("the picture is too large (%1$s x %2$s; at most %3$s per side and %4$s "
                     "pixels in all)",
                     1, 2, 3, 4),
            "画像が大きすぎます (1 x 2、上限は一辺 3、全体で 4 画素)");
}

} // namespace
