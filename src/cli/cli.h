#pragma once
// tavrolin-cli: the edits of the desktop program from the command line.

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/args.h"

namespace tav::cli {

// Every command with its operands and options, in the order that help lists them: what the
// parser, the help and the completion's words are made from.
std::span<const CommandSpec> commandTable();

// What the parser accepts, for the manual page and the completion to be checked against:
// the options that stand without a command first, under an empty name, then each command
// with its long options (without "--", "help" among them).
struct CommandOptions {
  std::string name;
  std::vector<std::string> options;
};
std::vector<CommandOptions> acceptedCommandLine();

// Runs one command line (without the program name) and returns the exit status:
// 0 success, 1 a file cannot be opened, read or written (or the change history cannot be
// kept; show: no player found), 2 bad usage or bad input, 3 an undo or redo refused because a
// rating was changed since, 4 the league was changed but the report of it could not be
// written. A command that wrote nothing into the league and whose reader went away is ended
// by SIGPIPE, as the standard tools are.
// `outFd`, when given, is the descriptor behind `out`; it is closed at the end and a failure
// of that close counts as one of writing.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, int outFd = -1);

}  // namespace tav::cli
