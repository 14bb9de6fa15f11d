/*
 * Turns the user's Windows UI language id into a locale name, returned as UTF-8.
 */
#include "SystemLanguage.h"

#include "Win32.h"

std::string SystemUiLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  // LCIDToLocaleName returns 0 when it fails, so the caller gets the empty tag.
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                       LOCALE_NAME_MAX_LENGTH, 0) == 0)
    return "";
  return Utf8FromWide(name);
}
