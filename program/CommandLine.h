// The program's command line: the usual answers of a program in /usr/games, given before any
// window is opened.
#pragma once

#include <optional>
#include <ostream>
#include <span>

// Answers --help and --version on out (exit status 0) and any other argument with a short
// usage on err (exit status 2); nothing, when there are no arguments and the toy should start.
std::optional<int> AnswerCommandLine(std::span<const char* const> args, std::ostream& out,
                                     std::ostream& err);
