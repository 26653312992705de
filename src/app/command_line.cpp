#include "app/command_line.h"

#include <CLI/CLI.hpp>

namespace tav {

StartOptions parseCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Tavrolin: changes the ratings in the player file of an American-football league.", "tavrolin"};
  std::string file;
  app.add_option("FILE", file, "A player file to open at start, as File/Open opens one");
  app.set_version_flag("-v,--version", "tavrolin " TAVROLIN_VERSION);
  app.footer("Exit status: 0 when the program ends normally, 2 for bad usage.");

  // A session manager restarts the program with "-session ID", which names no file and
  // changes nothing here: it is passed over, so that a restored session starts as usual.
  std::vector<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-session" && i + 1 < args.size()) {
      ++i;
      continue;
    }
    given.push_back(args[i]);
  }

  StartOptions options;
  try {
    std::vector<std::string> reversed(given.rbegin(), given.rend());  // CLI11 takes them last first
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    options.exitStatus = app.exit(e, out, err) == 0 ? 0 : 2;
    return options;
  }
  if (!file.empty()) options.playerFile = file;
  return options;
}

}  // namespace tav
