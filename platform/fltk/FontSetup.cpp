// Font choice over fontconfig, which FLTK's Xft build draws with.
#include "FontSetup.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

#include <string>

namespace {

// A font family with Japanese glyphs, from fontconfig; empty when there is none.
std::string JapaneseFontFamily() {
  if (FcInit() == FcFalse)
    return {};
  std::string family;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  if (pattern == nullptr)
    return {};
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match != nullptr) {
    // The best match may still be a Latin font when no Japanese one is installed; check a
    // kana and a kanji rather than trusting the language tag.
    FcCharSet* charset = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
        FcCharSetHasChar(charset, 0x3042) && FcCharSetHasChar(charset, 0x6F22) &&
        FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
      family = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return family;
}

} // namespace

void InstallJapaneseFont() {
  // FLTK keeps the name pointers; the leading character is its style code (' ' plain, 'B' bold).
  static std::string plain, bold;
  const std::string family = JapaneseFontFamily();
  if (family.empty())
    return;
  plain = " " + family;
  bold = "B" + family;
  Fl::set_font(FL_HELVETICA, plain.c_str());
  Fl::set_font(FL_HELVETICA_BOLD, bold.c_str());
}
