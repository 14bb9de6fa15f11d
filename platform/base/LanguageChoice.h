// The language the program speaks when the system hands it a list of languages (a browser's, a
// desktop's UI languages) rather than a locale: chosen from that list, spoken through the
// program's own message catalogues. Plain text handling, so it is tested natively.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The first of `wanted` (language tags, most wanted first, joined by commas, as "ja-JP,en") that is
// English or names one of `catalogues` (as po/LINGUAS names them, "ja" or "pt_BR"): that
// catalogue's name, or "" for English, the source language. A tag matches a catalogue by its whole
// name or by its primary language; case does not matter. "" when none matches.
std::string ChooseLanguage(std::string_view wanted, std::span<const std::string> catalogues);

// The names in a list joined by commas, as the build passes po/LINGUAS ("ja,pt_BR"), in order;
// empty ones are left out.
std::vector<std::string> SplitNames(std::string_view joined);

// The locale that makes gettext speak `language` (a catalogue name, or "" for English).
std::string LocaleForLanguage(const std::string& language);
