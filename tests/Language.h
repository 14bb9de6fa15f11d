// The language of this test process's messages, switched for the length of a scope.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#ifdef _WIN32
#include <libintl.h>
#endif

#include "Translate.h"

enum class TLanguage { English, Japanese };

#ifdef _WIN32
// The catalogues are bound before the first test runs, as the program binds them before its first
// text. libintl (gettext 0.21, l10nflist.c) takes a catalogue looked up in a folder bound with
// wbindtextdomain, as BindCatalogues binds it, for one it looked up before in its default folder:
// so once any text had been translated unbound, every later lookup got that first, missing
// catalogue, in every language.
inline const bool kCataloguesBoundFirst = (BindCatalogues(PORUMINA_BUILD_DIR "/locale"), true);
#endif

inline const char* LanguageName(TLanguage language) {
  return language == TLanguage::English ? "English" : "Japanese";
}

// Messages in the given language until the scope ends, then in the C locale's English again. The
// Japanese locale is the one the build made under the build tree (tests/CMakeLists.txt), and the
// catalogue is the build tree's; a locale that cannot be set fails the test instead of skipping.
class TLanguageScope {
public:
  explicit TLanguageScope(TLanguage language) {
    BindCatalogues(PORUMINA_BUILD_DIR "/locale");
#ifdef _WIN32
    // libintl takes the language from LC_ALL; Windows' C library has no such locales to set.
    Speak(language == TLanguage::English ? "C" : "ja_JP.UTF-8");
  }
  ~TLanguageScope() {
    Speak("C");
  }

private:
  static void Speak(const char* locale) {
    _putenv_s("LC_ALL", locale);
    // libintl keeps the texts it has translated until it is told the catalogues changed; naming
    // the domain again tells it.
    textdomain(textdomain(nullptr));
  }

public:
#else
    ::setenv("LOCPATH", PORUMINA_TEST_LOCALES, 1);
    // The C locale speaks the source texts' English.
    const char* locale = language == TLanguage::English ? "C" : "ja_JP.UTF-8";
    EXPECT_NE(std::setlocale(LC_ALL, locale), nullptr)
        << "cannot set the locale " << locale << " from " PORUMINA_TEST_LOCALES;
  }
  ~TLanguageScope() {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
  }
#endif
  TLanguageScope(const TLanguageScope&) = delete;
  TLanguageScope& operator=(const TLanguageScope&) = delete;
};
