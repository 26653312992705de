#pragma once
// tavrolin-cli's commands run in the test process, for tests that hold a window's figures
// against what the command line reports for the same league.

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace tav::test {

struct CliRun {
  int status = 0;
  std::string out;
  std::string err;
  // Ordered as written, as a user reads it.
  nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(out); }
};

inline CliRun runCliInProcess(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = cli::run(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace tav::test
