/*
 * Answers the command line before any window opens. Exactly one argument, --help or --version,
 * prints to out and returns 0. No arguments returns nothing, so the toy starts. Anything else
 * writes a usage line to err and returns 2.
 */
#include "CommandLine.h"

#include <string>
#include <string_view>

#include "Translate.h"

namespace {

constexpr int kExitUsage = 2;

} // namespace

std::optional<int> AnswerCommandLine(std::span<const char* const> args, std::ostream& out,
                                     std::ostream& err) {
  if (args.empty())
    return std::nullopt;
  const std::string_view first = args[0];
  if (args.size() == 1 && first == "--help") {
    out << Tr("Usage: porumina [--help | --version]\n"
              "\n"
              "A desktop toy: black tendrils grow from a girl's red hair. Click anywhere in the\n"
              "window to make them thicker, longer and wider; left alone, they slowly fade back.\n"
              "Cover the whole scene in black to reach the end.\n"
              "\n"
              "  --help     show this help and exit\n"
              "  --version  show the version and exit\n");
    return 0;
  }
  if (args.size() == 1 && first == "--version") {
    out << TrFormat("porumina %1$s\n", PORUMINA_VERSION);
    return 0;
  }
  // Only reached with one unknown argument, or with --help or --version followed by more; in that
  // case the second argument is named, so "--help x" reports "x".
  const std::string_view wrong = first == "--help" || first == "--version" ? args[1] : first;
  err << TrFormat("porumina: unknown argument: %1$s\n"
                  "Usage: porumina [--help | --version]\n",
                  std::string(wrong));
  return kExitUsage;
}
