// The face FLTK draws text in, chosen so that Japanese captions and messages show.
#pragma once

// Makes FLTK's default face (plain and bold) a fontconfig family with Japanese glyphs, as FLTK
// does no glyph fallback; leaves the default when no such family is installed.
void InstallJapaneseFont();
