#pragma once
// The desktop program's command line: one player file to open at start, --help and
// --version. Nothing else is taken, Qt's own options (-style, -reverse, ...) included, so
// that nothing else on the command line changes the program.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tav {

struct StartOptions {
  std::optional<std::string> playerFile;
  // Set when the program is to end at once: 0 after --help or --version, 2 for bad usage.
  std::optional<int> exitStatus;
};

// `args` without the program's name; help and version go to `out`, errors to `err`.
StartOptions parseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tav
