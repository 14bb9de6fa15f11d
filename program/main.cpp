/*
 * Starts translation, lets the command line answer and end the program when it can, and otherwise
 * runs the program body on the FLTK backend.
 */
#include <iostream>
#include <span>

#include "Application.h"
#include "CommandLine.h"
#include "FltkBackend.h"
#include "ProgramBody.h"
#include "Translate.h"

int main(int argc, char** argv) {
  InitTranslation();
  const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc - 1));
  if (const std::optional<int> answered = AnswerCommandLine(args, std::cout, std::cerr))
    return *answered;
  return RunProgram(CreateFltkBackend, ProgramBody);
}
