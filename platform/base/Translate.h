// Messages in the language of the user's locale, through gettext. Source texts are English, the
// language of the C locale; a language without a catalogue gets them as they are.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Takes the locale from the environment and binds the text domain to the catalogue folder found
// beside the running executable; call once at start, before any text is translated.
void InitTranslation();

// Like InitTranslation, for a program whose system names the user's language instead of giving it
// a locale environment (a page): speaks `language`, a catalogue's name or "" for English.
void InitTranslationIn(const std::string& language);

// Binds the text domain to the given catalogue folder, for callers that know where it is.
void BindCatalogues(const std::filesystem::path& localeDir);

// The catalogue folder the running executable uses: its own locale/ folder in the build tree,
// the installed share/locale relative to it, or else the configured install location.
std::filesystem::path FindLocaleDir();

// The locale's translation of an English source text, or the text itself.
const char* Tr(const char* source);

// The pattern with each %N$s replaced by the N-th argument (1-based) and %% by %. The pattern
// is ours or our catalogue's, never the user's; a directive without its argument stays as is.
std::string FormatText(std::string_view pattern, std::span<const std::string> args);

namespace translate_detail {
inline std::string ToText(const std::string& value) {
  return value;
}
inline std::string ToText(std::string_view value) {
  return std::string(value);
}
inline std::string ToText(const char* value) {
  return value;
}
template <typename TNumber>
requires std::is_arithmetic_v<TNumber> std::string ToText(TNumber value) {
  return std::to_string(value);
}
} // namespace translate_detail

// The translated pattern filled with the arguments, which translators may reorder (%2$s first).
template <typename... TArgs> std::string TrFormat(const char* pattern, const TArgs&... args) {
  const std::string values[] = {translate_detail::ToText(args)...};
  return FormatText(Tr(pattern), values);
}
