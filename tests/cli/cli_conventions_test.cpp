// tavrolin-cli as a shell user types it, run as the real program: "--", "-" for standard
// input, --output, help, one message for every number, and diff's exit statuses.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli_test_support.h"

namespace tav::test {
namespace {

using fixtures::makeRecord;
using fixtures::readFile;

// Reads the whole file byte for byte, in binary mode so that no line ends are changed, so a report
// written with --output can be parsed just as standard output is.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(CliFileTest, DoubleDashEndsTheOptions) {
  const std::vector<PlayerRecord> recs{makeRecord(0, 4)};
  league("-x.lge", recs);
  // Run from the league's directory, as a user types the name.
  const auto cd = std::filesystem::current_path();
  // The league is named by the relative name "-x.lge", which looks like an option, so the program
  // must run in the league's directory; only EXPECTs follow, so the restore below always runs.
  std::filesystem::current_path(dir.path());
  auto r = runCliProgram({"info", "-x.lge"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown option -x.lge: an operand that begins with \"-\" goes after \"--\""), std::string::npos) << r.err;
  r = runCliProgram({"info", "--format", "json", "--", "-x.lge"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(parseJson(r.out).at("records"), 1);
  r = runCliProgram({"set", "--record", "0", "--rating", "SPEED", "--value", "61", "--", "-x.lge"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = runCliProgram({"show", "--", "-x.lge", "--record"});  // after "--" an option is an operand too
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unexpected argument \"--record\""), std::string::npos) << r.err;
  // Restored before the last check and before later tests, which rely on the original working
  // directory.
  std::filesystem::current_path(cd);
  // Record 0 starts at byte 0, so the SPEED written above is expected in its rating slot 5, at
  // kRatingOffset + 5.
  EXPECT_EQ(readFile(dir / "-x.lge")[kRatingOffset + 5], 61);
}

// A value that begins with "-" is the option's value, with "=" or without.
TEST_F(CliFileTest, OptionValuesMayBeginWithAMinus) {
  const auto path = league("player01.lge", {makeRecord(0, 4)});
  // The same value in both spellings: as the next argument, and joined with "=".
  for (const auto& args : {std::vector<std::string>{"--speed", "-5"}, {"--speed=-5"}}) {
    std::vector<std::string> all{"adjust", path, "--positions", "QB", "--format", "json", "--dry-run"};
    all.insert(all.end(), args.begin(), args.end());
    auto r = runCliProgram(all);
    ASSERT_EQ(r.status, 0) << r.err;
    // The record's rating of 50 moved by -5 gives 45, and --dry-run leaves the file as it was.
    EXPECT_EQ(parseJson(r.out).at("changes").at(0).at("new"), 45);
  }
}

TEST_F(CliFileTest, ImportReadsTheCsvFromAPipe) {
  const auto path = league("player01.lge", {makeRecord(0, 4), makeRecord(1, 9)});
  auto expected = readFile(path);
  // Only record 1's slot 16 is expected to change; its offset is one record size in, plus the
  // slot.
  expected[kRecordSize + kRatingOffset + 16] = 70;
  // As a spreadsheet of a comma-decimal locale saves it: semicolons.
  auto r = runCliProgram({"import", path, "-", "--format", "json"}, {.input = "record;LENGTH\r\n1;70\r\n"});
  // The semicolons themselves are accepted; the row is refused only for its header, since LENGTH
  // is a position's name for the slot and the generic name SLOT16 is required.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("standard input: row 1, column 2: \"LENGTH\" is a rating of PUNTER, KICKER only; for every "
                       "position it is SLOT16"),
            std::string::npos) << r.err;
  r = runCliProgram({"import", path, "-", "--format", "json"}, {.input = "record;SLOT16\r\n1;70\r\n"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The change is reported under the slot's name for record 1's position, LENGTH, though the
  // header said SLOT16.
  EXPECT_EQ(parseJson(r.out).at("changes").at(0).at("rating"), "LENGTH");
  EXPECT_EQ(readFile(path), expected);
  // A league of two records has no record 7, and a comma-separated table from a pipe names the
  // offending cell just as the semicolon one did.
  r = runCliProgram({"import", path, "-"}, {.input = "record,SPEED\r\n7,70\r\n"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("standard input: row 2, column record"), std::string::npos) << r.err;
}

TEST_F(CliFileTest, OutputGoesToAFileButNeverIntoALeague) {
  const auto path = league("player01.lge", {makeRecord(0, 4)});
  const auto copy = league("copy.bin", {makeRecord(0, 4)});
  const auto bytes = readFile(path);
  const auto report = (dir / "report.json").string();
  auto r = runCliProgram({"info", path, "--format", "json", "--output", report});
  ASSERT_EQ(r.status, 0) << r.err;
  // With --output the report goes only to the file, and nothing reaches standard output.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(parseJson(fileText(report)).at("records"), 1);
  // "-" as the output means standard output, so the plain-text report appears there.
  r = runCliProgram({"info", path, "--output", "-"});
  EXPECT_NE(r.out.find("records:"), std::string::npos);

  // A link that leads to the league must be refused as the league itself would be; its message
  // says where it leads.
  std::filesystem::create_symlink(path, dir / "report.txt");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The uppercase .LGE name is refused even though no such file exists, and an output that is one
  // of the command's inputs is refused even with --dry-run.
  const std::vector<Case> refused{
      {{"info", path, "--output", (dir / "new.LGE").string()}, "a report never goes into a league file"},
      {{"info", path, "--output", path}, "a report never goes into a league file"},
      {{"info", path, "--output", (dir / "report.txt").string()}, "(leads to "},
      {{"diff", path, copy, "--output", copy}, "the command reads this file"},
      {{"import", path, copy, "--dry-run", "--output", copy}, "the command reads this file"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args.back());
    r = runCliProgram(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("option --output: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Each refusal happens before anything is opened for writing: no file is made and neither league
  // changes.
  EXPECT_FALSE(std::filesystem::exists(dir / "new.LGE"));
  EXPECT_EQ(readFile(path), bytes);
  EXPECT_EQ(readFile(copy), bytes);

  // A change whose report cannot be written is made all the same, and said so.
  r = runCliProgram({"set", path, "--record", "0", "--rating", "SPEED", "--value", "66", "--output", "/dev/full"});
  // Status 4 says the change was written while its report was lost, unlike 1, which says nothing
  // was done.
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("/dev/full cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(path)[kRatingOffset + 5], 66);
  r = runCliProgram({"info", path, "--output", (dir / "no" / "such.txt").string()});
  // A missing directory for the report of a read-only command is an ordinary failure with one
  // error line.
  EXPECT_EQ(r.status, 1);
  expectOneErrorLine(r);
}

TEST_F(CliFileTest, DiffExitsAsDiffDoes) {
  const auto a = league("a.lge", {makeRecord(0, 4), makeRecord(1, 9)});
  const auto same = league("b.lge", {makeRecord(0, 4), makeRecord(1, 9)});
  auto changed = makeRecord(1, 9);
  // Rating slot 3 of record 1 is set raw to 77, so c.lge differs from a.lge in exactly one rating.
  fixtures::setRatingRaw(changed, 3, 77);
  const auto different = league("c.lge", {makeRecord(0, 4), changed});
  const auto shorter = league("d.lge", {makeRecord(0, 4)});
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Two leagues that differ exit 1 in either format; a different record count, a missing file, a
  // missing operand or an unknown format is trouble, 2.
  for (const auto& c : {Case{{"diff", a, same}, 0}, Case{{"diff", a, different}, 1}, Case{{"diff", a, different, "--format", "json"}, 1},
                        Case{{"diff", a, shorter}, 2}, Case{{"diff", a, (dir / "none.lge").string()}, 2},
                        Case{{"diff", a}, 2}, Case{{"diff", a, same, "--format", "xml"}, 2}}) {
    SCOPED_TRACE(c.args.back());
    auto r = runCliProgram(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
  }
  // Even equal leagues exit 2 when the report cannot be written, since the answer never reached
  // the reader.
  EXPECT_EQ(runCliProgram({"diff", a, same}, {ProgramSetup::Output::DevFull}).status, 2);
  const auto help = runCliProgram({"help", "diff"}).out;
  EXPECT_NE(help.find("0 the leagues are the same; 1 they differ; 2 trouble"), std::string::npos) << help;
}

// Each command's help, reached either way, must list what that command takes and leave out the
// options and exit statuses of other commands.
TEST(Cli, HelpCommandIsCommandDashDashHelpAndHoldsWhatApplies) {
  struct Case {
    std::string command;
    std::vector<std::string> has;
    std::vector<std::string> hasNot;
  };
  const std::vector<Case> cases{
      {"info", {"usage: tavrolin-cli info FILE", "--output OUT", "Exit status: 0 success"}, {"--yes", "R is a rating", "4 the league"}},
      {"rank", {"--position P", "R is a rating of the position", "READ COVERAGE"}, {"--yes", "DEFPLYRS", "svg"}},
      {"stats", {"--by-position", "nearest rank", "table|csv|json|svg"}, {"--yes", "--dry-run"}},
      {"adjust", {"--read-coverage N", "added to READ COVERAGE of QB", "DEFPLYRS.LGE", "4 the league was changed"}, {"--rating"}},
      {"import", {"- for standard input", "semicolons or tabs"}, {"R is a rating", "--position"}},
      {"diff", {"usage: tavrolin-cli diff OLD NEW", "as diff(1)"}, {"--yes", "4 the league"}},
      {"undo", {"--change ID", "nothing is written, those ratings are listed"}, {"--no-history", "R is a rating", "--rating"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto viaHelp = runCliProgram({"help", c.command});
    const auto viaOption = runCliProgram({c.command, "--help"});
    EXPECT_EQ(viaHelp.status, 0);
    EXPECT_EQ(viaHelp.out, viaOption.out);
    for (const auto& text : c.has) EXPECT_NE(viaHelp.out.find(text), std::string::npos) << text;
    for (const auto& text : c.hasNot) EXPECT_EQ(viaHelp.out.find(text), std::string::npos) << text;
  }
  // The program's own help is the same whether asked by command or by option.
  EXPECT_EQ(runCliProgram({"help"}).out, runCliProgram({"--help"}).out);
  auto r = runCliProgram({"help", "ifno"});
  EXPECT_EQ(r.status, 2);
  // A misspelled command is refused with the nearest command named.
  EXPECT_NE(r.err.find("unknown command \"ifno\" (did you mean info?)"), std::string::npos) << r.err;
}

// Whatever the command and the option, a number is refused in the same words, which name
// where it stood and the numbers it may be.
TEST_F(CliFileTest, EveryNumberIsRefusedInTheSameWords) {
  const auto path = league("player01.lge", {makeRecord(0, 4), makeRecord(1, 9)});
  const auto bytes = readFile(path);
  const auto csv = text("a.csv", "record,SPEED\r\n0,300\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each range follows what the value indexes: two records give 0..1, twenty rating slots 0..19,
  // seventeen positions 0..16; adjust's --speed and --tackling have ranges of their own, and a CSV
  // cell 0..255.
  const std::vector<Case> cases{
      {{"set", path, "--record", "2", "--rating", "SPEED", "--value", "60"}, "option --record: \"2\": Please enter an integer between 0 and 1."},
      {{"set", path, "--record", "0", "--rating", "SPEED", "--value", "-1"}, "option --value: \"-1\": Please enter an integer between 0 and 65535."},
      {{"set", path, "--record", "0", "--rating", "20", "--value", "60"}, "option --rating: \"20\": Please enter an integer between 0 and 19."},
      {{"show", path, "--record", "x"}, "option --record: \"x\": Please enter an integer between 0 and 1."},
      {{"rank", path, "--position", "17", "--rating", "SPEED"}, "option --position: \"17\": Please enter an integer between 0 and 16."},
      {{"stats", path, "--position", "QB", "--rating", "99"}, "option --rating: \"99\": Please enter an integer between 0 and 19."},
      {{"adjust", path, "--positions", "QB", "--speed", "1.5"}, "option --speed: \"1.5\": Please enter an integer between -32768 and 32767."},
      {{"adjust", path, "--positions", "QB", "--tackling", "100"}, "option --tackling: \"100\": Please enter an integer between -99 and 99."},
      {{"import", path, csv}, "a.csv: row 2, column SPEED: \"300\": Please enter an integer between 0 and 255."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = runCliProgram(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    expectOneErrorLine(r);
  }
  // No refused command may have written to the league.
  EXPECT_EQ(readFile(path), bytes);
}

TEST_F(CliFileTest, AdjustTicksEveryPositionWithAll) {
  std::vector<PlayerRecord> recs;
  // One record for each position, then one more whose position is set to 17, past the last
  // position, which --positions All must skip.
  for (int p = 0; p < kPositionCount; ++p) recs.push_back(makeRecord(static_cast<std::uint16_t>(p), static_cast<std::uint8_t>(p)));
  recs.push_back(makeRecord(17, 0));
  fixtures::setPosition(recs.back(), 17);  // no position: never edited
  const auto path = league("player01.lge", recs);
  auto expected = readFile(path);
  // Every positioned record's SPEED goes from 50 to 53; the last record's bytes stay as they were.
  for (int p = 0; p < kPositionCount; ++p) expected[static_cast<std::size_t>(p) * kRecordSize + kRatingOffset + 5] = 53;
  auto r = runCliProgram({"adjust", path, "--positions", "All", "--speed", "3", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The count equals kPositionCount, so the record with no position was not among those edited.
  EXPECT_EQ(parseJson(r.out).at("players_edited"), kPositionCount);
  EXPECT_EQ(readFile(path), expected);
}

}  // namespace
}  // namespace tav::test
