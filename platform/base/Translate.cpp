#include "Translate.h"

#include "LanguageChoice.h"

#include <libintl.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <clocale>
#include <string>
#include <system_error>

namespace {

constexpr const char* kTextDomain = "porumina";

} // namespace

void BindCatalogues(const std::filesystem::path& localeDir) {
#ifdef _WIN32
  // A Windows path is UTF-16; libintl takes it as it is, whatever the ANSI code page.
  wbindtextdomain(kTextDomain, localeDir.c_str());
#else
  bindtextdomain(kTextDomain, localeDir.c_str());
#endif
  // Every text goes out as UTF-8, whatever the locale's own character set.
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::filesystem::path FindLocaleDir() {
  std::error_code error;
#ifdef _WIN32
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) {
      error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
      break;
    }
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  const std::filesystem::path self(name);
#else
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
  if (!error) {
    const std::filesystem::path folder = self.parent_path();
    // The build tree keeps the compiled catalogues beside the program and the tools; the
    // installed tree can be moved as a whole, so it is found relative to the program.
    for (const std::filesystem::path& candidate :
         {folder / "locale", folder / PORUMINA_LOCALE_FROM_PROGRAM}) {
      if (std::filesystem::is_directory(candidate, error))
        return candidate.lexically_normal();
    }
  }
  return PORUMINA_INSTALLED_LOCALE_DIR;
}

namespace {

void InitTranslationAt(const char* locale) {
  // Unqualified: on Windows libintl.h makes setlocale its own, which also tells libintl the locale.
  setlocale(LC_ALL, locale);
  // Numbers are written and read the same way in every language: our outputs are parsed by
  // scripts, and our arguments are typed in the C locale's notation.
  setlocale(LC_NUMERIC, "C");
  BindCatalogues(FindLocaleDir());
}

} // namespace

void InitTranslation() {
  InitTranslationAt("");
}

void InitTranslationIn(const std::string& language) {
  InitTranslationAt(LocaleForLanguage(language).c_str());
}

const char* Tr(const char* source) {
  return dgettext(kTextDomain, source);
}

std::string FormatText(std::string_view pattern, std::span<const std::string> args) {
  std::string text;
  text.reserve(pattern.size());
  std::size_t at = 0;
  while (at < pattern.size()) {
    const char c = pattern[at];
    if (c != '%') {
      text += c;
      ++at;
      continue;
    }
    if (at + 1 < pattern.size() && pattern[at + 1] == '%') {
      text += '%';
      at += 2;
      continue;
    }
    std::size_t end = at + 1;
    std::size_t number = 0;
    while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9' &&
           number <= args.size()) {
      number = number * 10 + static_cast<std::size_t>(pattern[end] - '0');
      ++end;
    }
    const bool directive = end > at + 1 && pattern.substr(end, 2) == "$s";
    if (directive && number >= 1 && number <= args.size()) {
      text += args[number - 1];
      at = end + 2;
    } else {
      text += c;
      ++at;
    }
  }
  return text;
}
