/*
 * Picks a catalogue from comma-joined language tags, trying the tags in order and comparing names
 * lowercased with hyphens turned into underscores. It then turns the chosen catalogue into a UTF-8
 * locale name.
 */
#include "LanguageChoice.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // tolower is given the byte as an unsigned char, because a negative char lies outside its range.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// A language tag in the catalogues' spelling: "pt-BR" is "pt_br" as "pt_BR" is.
std::string Normalised(std::string_view tag) {
  std::string name = Lower(tag);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::string PrimaryOf(const std::string& name) {
  return name.substr(0, name.find('_'));
}

// The catalogue `tag` asks for, "" for English, or nothing.
std::optional<std::string> Match(std::string_view tag, std::span<const std::string> catalogues) {
  const std::string name = Normalised(tag);
  if (name.empty())
    return std::nullopt;
  // The catalogue's own spelling is returned. With {"ja", "pt_BR"}, "pt-BR" gives "pt_BR", "en-GB"
  // gives "" for English, and "ja-JP" gives "ja" by its primary language.
  for (const std::string& catalogue : catalogues)
    if (Normalised(catalogue) == name)
      return catalogue;
  const std::string primary = PrimaryOf(name);
  if (primary == "en")
    return std::string();
  for (const std::string& catalogue : catalogues)
    if (Normalised(catalogue) == primary)
      return catalogue;
  return std::nullopt;
}

std::string_view Trimmed(std::string_view text) {
  // Only spaces are trimmed.
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

} // namespace

std::string ChooseLanguage(std::string_view wanted, std::span<const std::string> catalogues) {
  while (!wanted.empty()) {
    const std::size_t comma = wanted.find(',');
    const std::string_view tag = Trimmed(wanted.substr(0, comma));
    // An empty tag, such as one between two commas, matches nothing, and the next tag is tried.
    if (const std::optional<std::string> language = Match(tag, catalogues))
      return *language;
    wanted = comma == std::string_view::npos ? std::string_view() : wanted.substr(comma + 1);
  }
  return "";
}

std::vector<std::string> SplitNames(std::string_view joined) {
  std::vector<std::string> names;
  while (!joined.empty()) {
    const std::size_t comma = std::min(joined.find(','), joined.size());
    // Empty pieces from stray commas are skipped. The last piece has no comma, so the comma
    // position is clamped to the size.
    if (comma > 0)
      names.emplace_back(joined.substr(0, comma));
    joined.remove_prefix(std::min(comma + 1, joined.size()));
  }
  return names;
}

std::string LocaleForLanguage(const std::string& language) {
  return language.empty() ? "C.UTF-8" : language + ".UTF-8";
}
