// The language from a list of wanted ones: the first that the program can speak, by catalogue or
// as English, the source language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LanguageChoice.h"

namespace {

TEST(LanguageChoiceTest, TheFirstLanguageTheProgramSpeaksWins) {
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
    EXPECT_EQ(ChooseLanguage(c.Wanted, catalogues), c.Chosen) << "wanted: " << c.Wanted;
}

TEST(LanguageChoiceTest, NamesSplitAtCommasWithoutEmptyOnes) {
  using TNames = std::vector<std::string>;
  EXPECT_EQ(SplitNames("ja"), TNames{"ja"});
  EXPECT_EQ(SplitNames("ja,pt_BR"), (TNames{"ja", "pt_BR"}));
  EXPECT_EQ(SplitNames(",ja,,pt_BR,"), (TNames{"ja", "pt_BR"}));
  EXPECT_EQ(SplitNames(""), TNames{});
}

TEST(LanguageChoiceTest, LocaleNamesTheCatalogueOrEnglish) {
  EXPECT_EQ(LocaleForLanguage("ja"), "ja.UTF-8");
  EXPECT_EQ(LocaleForLanguage(""), "C.UTF-8");
}

} // namespace
