// The Windows program's entry: the same program as the desktop's, on the Win32 backend. What the
// desktop's loader and locale do before main, it does here: it binds the MIDI library from the
// data folder and speaks the system's UI language.
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>

#include "Application.h"
#include "CommandLine.h"
#include "LanguageChoice.h"
#include "MidiLibrary.h"
#include "ProgramBody.h"
#include "SystemLanguage.h"
#include "Translate.h"
#include "WindowsBackend.h"

int main(int argc, char** argv) {
  // Windows has no locale variables of its own: gettext reads LANG, set here from the system's UI
  // language. LANGUAGE, when set, still wins, as gettext gives it precedence.
  const std::string language = ChooseLanguage(SystemUiLanguage(), SplitNames(PORUMINA_LANGUAGES));
  _putenv_s("LANG", LocaleForLanguage(language).c_str());
  _putenv_s("LC_ALL", "");
  _putenv_s("LC_MESSAGES", "");
  InitTranslation();
  const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc - 1));
  if (const std::optional<int> answered = AnswerCommandLine(args, std::cout, std::cerr))
    return *answered;
  try {
    BindMidiLibrary();
  } catch (const std::exception& error) {
    ShowStartupError(error.what(), kProgramTitle);
    return 1;
  }
  return RunProgram(CreateWindowsBackend, ProgramBody);
}
