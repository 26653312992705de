#pragma once
// tavrolin-cli: the edits of the desktop program from the command line.

#include <ostream>
#include <string>
#include <vector>

namespace tav::cli {

// Runs one command line (without the program name) and returns the exit status:
// 0 success, 1 a file cannot be opened, read or written, 2 bad usage or bad input.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tav::cli
