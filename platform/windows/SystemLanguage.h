// The language the user chose for Windows' own texts.
#pragma once

#include <string>

// The system's UI language as a language tag ("ja-JP", "en-US"); "" when the system names none.
std::string SystemUiLanguage();
