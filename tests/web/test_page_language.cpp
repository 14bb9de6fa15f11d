// The page's language from the browser's list: the first wanted language that the page can
// speak, by catalogue or as English, the source language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageLanguage.h"

namespace {

TEST(PageLanguageTest, TheFirstLanguageThePageSpeaksWins) {
  const std::vector<std::string> catalogues = {"ja", "pt_BR"};
  const struct {
    const char* Wanted;
    const char* Chosen;
  } cases[] = {
      {"ja", "ja"},
      {"ja-JP,en", "ja"},
      {"JA-jp", "ja"},
      {"en-US,ja", ""},      // English comes first
      {"fr,de,ja-JP", "ja"}, // neither French nor German has a catalogue
      {"fr, ja", "ja"},      // spaces after commas
      {"pt-BR", "pt_BR"},    // a catalogue named for a region
      {"pt-PT,ja", "ja"},    // only Brazil's Portuguese has a catalogue
      {"jv,ja", "ja"},       // Javanese is not Japanese
      {"fr", ""},            // nothing spoken: English
      {"", ""},
      {",,", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChoosePageLanguage(c.Wanted, catalogues), c.Chosen) << "wanted: " << c.Wanted;
}

TEST(PageLanguageTest, LocaleNamesTheCatalogueOrEnglish) {
  EXPECT_EQ(LocaleForLanguage("ja"), "ja.UTF-8");
  EXPECT_EQ(LocaleForLanguage(""), "C.UTF-8");
}

} // namespace
