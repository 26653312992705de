// The command line as CLI11 parses it from the command table: the exact words of every usage
// message, most of them made from CLI11's own (a new CLI11 that words them otherwise fails
// here), and options asked for only by the names the table declares.

#include <gtest/gtest.h>

#include <stdexcept>

#include "cli/args.h"
#include "cli/cli_error.h"
#include "cli_test_support.h"

namespace tav::test {
namespace {

TEST_F(CliFileTest, UsageMessagesInTheirExactWords) {
  const auto path = league("player01.lge", {fixtures::makeRecord(0, 4)});
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases{
      // CLI11's RequiredError: an operand, an option
      {{"info"}, "info needs FILE"},
      {{"diff", path}, "diff needs NEW"},
      {{"set", path, "--record", "0", "--rating", "SPEED"}, "set: option --value is required"},
      {{"adjust", path}, "adjust: option --positions is required"},
      // CLI11's ArgumentMismatch: a value missing, a value given to a flag
      {{"export", path, "--format"}, "export: option --format needs a value"},
      {{"adjust", path, "--positions", "QB", "--dry-run=yes"}, "adjust: option --dry-run takes no value"},
      // CLI11's ExtrasError: operands after "--" that the command has no room for
      {{"diff", "--", path, path, "c"}, "diff: unexpected argument \"c\""},
      {{"show", "--", path, "--record"}, "show: unexpected argument \"--record\""},
      // What CLI11 leaves over, in words of our own
      {{"info", path, path}, "info: unexpected argument \"" + path + "\""},
      {{"info", path, "--formt", "json"}, "info: unknown option --formt (did you mean --format?)"},
      {{"info", path, "--verbose"}, "info: unknown option --verbose (try tavrolin-cli help info)"},
      {{"info", path, "-x"}, "info: unknown option -x: an operand that begins with \"-\" goes after \"--\""},
      {{"set", path, "--record", "0", "--record", "1", "--rating", "SPEED", "--value", "50"},
       "set: option --record is given twice"},
      {{}, "no command given (try tavrolin-cli --help)"},
      {{"--frob"}, "unknown option --frob (try tavrolin-cli --help)"},
      {{"help", "ifno"}, "unknown command \"ifno\" (did you mean info?) (try tavrolin-cli --help)"},
      {{"info", path, "--format="}, "option --format: \"\" is not one of table|json"},
      {{"rank", path, "--position", "QB", "--rating", "SPEED", "--category", "all"},
       "option --category: \"all\" is not one of team|free"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto r = runCli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrolin-cli: " + c.message + "\n");
  }
}

// A command that asks for an option its table does not list is a slip of the program's, which
// the first run of the command shows.
TEST(CliArgs, OnlyTheTablesOptionsCanBeAskedFor) {
  const std::vector<cli::CommandSpec> table{
      {"look", "", "", {{"FILE", "", cli::ValueKind::League}}, {{cli::kDryRun, ""}, {cli::kRecord, ""}}, ""}};
  const cli::CommandLine line = cli::parseCommandLine(table, {}, {"look", "a.lge", "--record", "3"});
  EXPECT_EQ(line.args.value(cli::kRecord), "3");
  EXPECT_FALSE(line.args.flag(cli::kDryRun));
  EXPECT_TRUE(line.args.accepts(cli::kDryRun));
  EXPECT_FALSE(line.args.accepts(cli::kYes));
  EXPECT_THROW(line.args.flag(cli::kYes), std::logic_error);
  EXPECT_THROW(line.args.value(cli::kRating), std::logic_error);
  EXPECT_THROW(line.args.choice(cli::kFormat), std::logic_error);
}

}  // namespace
}  // namespace tav::test
