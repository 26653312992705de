#include <gtest/gtest.h>

#include <sstream>

#include "app/command_line.h"

namespace tav {
namespace {

struct Case {
  const char* what;
  std::vector<std::string> args;
  std::optional<std::string> file;
  std::optional<int> exitStatus;
};

// Only a file, --help and --version are taken; Qt's own options are refused like any
// other unknown option, so that none of them reaches the program. A session manager's
// -session is passed over, so that a restored session starts.
TEST(CommandLine, TakesOneFileHelpAndVersionOnly) {
  const Case cases[] = {
      {"nothing", {}, std::nullopt, std::nullopt},
      {"a file", {"demo/player01.lge"}, "demo/player01.lge", std::nullopt},
      {"a file named like an option", {"--", "-odd.lge"}, "-odd.lge", std::nullopt},
      {"help", {"--help"}, std::nullopt, 0},
      {"short help", {"-h"}, std::nullopt, 0},
      {"version", {"--version"}, std::nullopt, 0},
      {"help beside a file", {"player01.lge", "--help"}, std::nullopt, 0},
      {"two files", {"a.lge", "b.lge"}, std::nullopt, 2},
      {"Qt's -reverse", {"-reverse"}, std::nullopt, 2},
      {"Qt's -style", {"-style", "fusion", "a.lge"}, std::nullopt, 2},
      {"Qt's -platform", {"-platform", "offscreen"}, std::nullopt, 2},
      {"an unknown long option", {"--geometry=10x10"}, std::nullopt, 2},
      {"a session manager's restart", {"-session", "10abc", "a.lge"}, "a.lge", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out, err;
    const StartOptions options = parseCommandLine(c.args, out, err);
    EXPECT_EQ(options.exitStatus, c.exitStatus);
    if (!options.exitStatus) {
      EXPECT_EQ(options.playerFile, c.file);
    }
    // Help and version answer on standard output, mistakes on standard error.
    EXPECT_EQ(out.str().empty(), c.exitStatus != 0);
    EXPECT_EQ(err.str().empty(), c.exitStatus != 2);
  }
}

}  // namespace
}  // namespace tav
