// history and undo, and the change history that the writing commands keep: every change can
// be listed and undone to the byte, an undo that would overwrite a later change is refused,
// and a command writes nothing when its change cannot be recorded first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <thread>

#include "cli_test_support.h"
#include "history/history.h"
#include "playerfile/system_calls.h"

namespace tav::test {
namespace {

using fixtures::makeRecord;
using fixtures::readFile;
using Bytes = std::vector<std::uint8_t>;

class CliHistory : public CliFileTest {
 protected:
  // Every test starts from player01.lge, and original keeps its bytes so that an undo can be
  // checked byte for byte.
  void SetUp() override {
    // Stray ratings among them, and a partial record behind the last.
    path = league("player01.lge", fixtures::sampleLeague(80, 11), {7, 7, 7});
    original = readFile(path);
  }
  CliResult adjust(const std::vector<std::string>& more = {}) {
    // The same three ratings are always changed, which gives the "what" text that the first test
    // expects.
    std::vector<std::string> args{"adjust", path, "--positions", "QB,RB,CB", "--speed=4", "--intercept=-30"};
    args.insert(args.end(), more.begin(), more.end());
    return runCli(args);
  }
  Json history(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"history", path, "--format", "json"};
    args.insert(args.end(), more.begin(), more.end());
    const auto r = runCli(args);
    // EXPECT rather than ASSERT: on a failed run the output still goes to parseJson, which then
    // throws and fails the test.
    EXPECT_EQ(r.status, 0) << r.err;
    return parseJson(r.out);
  }
  // The ids of the changes listed, newest first, with whether each is undone.
  std::vector<std::pair<int, bool>> listed() {
    std::vector<std::pair<int, bool>> out;
    const Json h = history();
    // The id converts to int and undone to bool.
    for (const Json& c : h.at("changes")) out.emplace_back(c.at("id"), c.at("undone"));
    return out;
  }

  std::string path;
  Bytes original;
};

TEST_F(CliHistory, AdjustThenUndoGivesBackTheFileAndRedoTheAdjustedOne) {
  ASSERT_EQ(adjust().status, 0);
  const Bytes adjusted = readFile(path);
  ASSERT_NE(adjusted, original);

  const Json h = history();
  EXPECT_EQ(h.at("file"), std::filesystem::canonical(path).string());
  ASSERT_EQ(h.at("changes").size(), 1u);
  const Json& change = h.at("changes")[0];
  EXPECT_EQ(keys(change), (std::vector<std::string>{"id", "time", "source", "action", "what", "players", "ratings", "undone"}));
  EXPECT_EQ(change.at("source"), "cli");
  EXPECT_EQ(change.at("action"), "adjust");
  EXPECT_EQ(change.at("what"), "adjust QB,RB,CB speed=4 intercept=-30");
  // More ratings than players shows that at least one player had more than one of the three
  // ratings changed.
  EXPECT_GT(change.at("ratings").get<int>(), change.at("players").get<int>());

  auto r = runCli({"undo", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("changed back (undo of change 1: adjust QB,RB,CB speed=4 intercept=-30); recorded as change 2"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(readFile(path), original);
  // Newest first: the undo is recorded as change 2, and change 1 is now marked undone.
  EXPECT_EQ(listed(), (std::vector<std::pair<int, bool>>{{2, false}, {1, true}}));

  r = runCli({"redo", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("changed again (redo of change 1: adjust QB,RB,CB speed=4 intercept=-30; takes back change 2); "
                       "recorded as change 3"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(readFile(path), adjusted);
  // Redo adds change 3, clears the undone mark on change 1 and marks change 2 undone instead.
  EXPECT_EQ(listed(), (std::vector<std::pair<int, bool>>{{3, false}, {2, true}, {1, false}}));
  // Change 1 is no longer undone after the redo, so naming it undoes it again.
  ASSERT_EQ(runCli({"undo", path, "--change", "1"}).status, 0);
  EXPECT_EQ(readFile(path), original);

  // The table says the same to a person, a redo by the change it gave back.
  r = runCli({"history", path});
  ASSERT_EQ(r.status, 0);
  // rfind at position 0 tests for a prefix: the table opens with its header.
  EXPECT_EQ(r.out.rfind("id  time", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("redo of 1"), std::string::npos) << r.out;
}

// Three changes and three undos leave the league as it was; redo gives them back in their
// order, until a new change ends what can be redone.
TEST_F(CliHistory, EachUndoGoesOneChangeFurtherBackAndRedoForward) {
  // Slot 5 of record 4, the slot these set commands name SPEED.
  const auto speed = [&] { return readFile(path)[4 * kRecordSize + kRatingOffset + 5]; };
  const auto step = [&](const std::string& command) {
    const auto r = runCli({command, path, "--format", "json"});
    EXPECT_EQ(r.status, 0) << command << ": " << r.err;
    // A failed run gives an empty Json, so the .at that follows throws and fails the test instead
    // of parsing error text.
    return r.status == 0 ? parseJson(r.out) : Json();
  };
  // values[k] is the speed after k sets, so undoing change c must restore values[c-1]: undoing
  // change 3 gives back the speed that was set to 62.
  std::vector<int> values{speed()};
  for (const std::string value : {"61", "62", "63"}) {
    ASSERT_EQ(runCli({"set", path, "--record", "4", "--rating", "SPEED", "--value", value}).status, 0);
    values.push_back(speed());
  }
  // The undos are recorded as changes 4, 5 and 6; each reply's "change" names the change undone,
  // not the undo's own id.
  for (std::int64_t change = 3; change >= 1; --change) {
    EXPECT_EQ(step("undo").at("change"), change);
    EXPECT_EQ(speed(), values[static_cast<std::size_t>(change - 1)]);
  }
  EXPECT_EQ(readFile(path), original);
  auto r = runCli({"undo", path});
  // Status 2 means nothing was left to undo.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("nothing to undo"), std::string::npos) << r.err;

  const Json redo = step("redo");  // takes back the undo of change 1, change 6
  EXPECT_EQ(keys(redo), (std::vector<std::string>{"change", "what", "takes_back", "dry_run", "recorded_as", "ratings"}));
  EXPECT_EQ(redo.at("change"), 1);
  EXPECT_EQ(redo.at("what"), "set");
  EXPECT_EQ(redo.at("takes_back"), 6);
  // Redoing change 1 brings back its speed of 61.
  EXPECT_EQ(speed(), values[1]);
  EXPECT_EQ(step("redo").at("change"), 2);
  EXPECT_EQ(speed(), values[2]);

  // Undo takes back what redo gave, and a new change ends what can be redone.
  EXPECT_EQ(step("undo").at("change"), 2);
  EXPECT_EQ(speed(), values[1]);
  ASSERT_EQ(runCli({"set", path, "--record", "4", "--rating", "TACKLING", "--value", "70"}).status, 0);
  const auto before = readFile(path);
  r = runCli({"redo", path});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("nothing to redo"), std::string::npos) << r.err;
  // The refused redo leaves the league as the new set left it.
  EXPECT_EQ(readFile(path), before);
}

TEST_F(CliHistory, SetAndImportAreUndoneToo) {
  // CRLF rows for records 3 and 9.
  const std::string csv = text("a.csv", "record,SPEED,TACKLING\r\n3,61,62\r\n9,20,20\r\n");
  for (const std::vector<std::string>& writer :
       {std::vector<std::string>{"set", path, "--record", "5", "--rating", "SPEED", "--value", "150"},
        {"import", path, csv}}) {
    SCOPED_TRACE(writer[0]);
    // Each pass starts from the original bytes.
    fixtures::writeFile(path, original);
    const auto r = runCli(writer);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(readFile(path), original);
    // changes[0] is the newest entry, so in the import pass it is the import and not the earlier
    // set or its undo.
    EXPECT_EQ(history().at("changes")[0].at("action"), writer[0]);
    ASSERT_EQ(runCli({"undo", path}).status, 0);
    EXPECT_EQ(readFile(path), original);
  }
}

TEST_F(CliHistory, AChangeShowsEachRatingByTheLeaguesNames) {
  ASSERT_EQ(runCli({"set", path, "--record", "4", "--rating", "SPEED", "--value", "33"}).status, 0);
  const Json one = history({"--change", "1"});
  // With --change, "ratings" follows "undone" and lists each rating; in the plain list it sits
  // before "undone" as a count.
  EXPECT_EQ(keys(one), (std::vector<std::string>{"id", "time", "source", "action", "what", "players", "undone", "ratings"}));
  ASSERT_EQ(one.at("ratings").size(), 1u);
  const Json& rating = one.at("ratings")[0];
  EXPECT_EQ(keys(rating), (std::vector<std::string>{"record", "name", "position", "slot", "rating", "old", "new"}));
  // The same fixture call rebuilds the league, so r4's rating in slot 5 is the old value the
  // change must show.
  const PlayerRecord& r4 = fixtures::sampleLeague(80, 11)[4];
  EXPECT_EQ(rating.at("record"), 4);
  EXPECT_EQ(rating.at("slot"), 5);
  EXPECT_EQ(rating.at("name"), nameToUtf8(r4.name1()) + " " + nameToUtf8(r4.name2()));
  EXPECT_EQ(rating.at("position"), "QUARTERBACK");
  EXPECT_EQ(rating.at("rating"), "SPEED");
  EXPECT_EQ(rating.at("old"), r4.rating(5));
  EXPECT_EQ(rating.at("new"), 33);

  auto r = runCli({"history", path, "--change", "1"});
  EXPECT_EQ(r.out.rfind("change 1, ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("1 rating of 1 player"), std::string::npos) << r.out;
  // Only change 1 exists, so asking for change 2 is a usage error.
  r = runCli({"history", path, "--change", "2"});
  EXPECT_EQ(r.status, 2);
  expectOneErrorLine(r);

  // This league was never written, so its history is empty and the reply is a single line.
  const auto other = league("player02.lge", {makeRecord(0, 4)});
  r = runCli({"history", other});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "no changes recorded for " + std::filesystem::canonical(other).string() + "\n");
}

TEST_F(CliHistory, AnUndoOverALaterChangeIsRefusedWithStatus3AndWritesNothing) {
  ASSERT_EQ(adjust().status, 0);
  const Json first = history({"--change", "1"}).at("ratings")[0];
  // A later set changes one of the adjusted ratings once more.
  const std::string record = std::to_string(first.at("record").get<int>());
  const std::string slot = std::to_string(first.at("slot").get<int>());
  ASSERT_EQ(runCli({"set", path, "--record", record, "--rating", slot, "--value", "21"}).status, 0);
  const Bytes before = readFile(path);
  // Both the bytes and the modification time are kept to hand to expectUntouched.
  const auto when = mtime(path);

  auto r = runCli({"undo", path, "--change", "1", "--format", "json"});
  EXPECT_EQ(r.status, 3);
  expectOneErrorLine(r);
  EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
  // A refused undo still prints JSON on standard output, listing each conflicting rating with its
  // current value as "now".
  const Json refused = parseJson(r.out);
  EXPECT_EQ(refused.at("change"), 1);
  ASSERT_EQ(refused.at("conflicts").size(), 1u);
  EXPECT_EQ(refused.at("conflicts")[0].at("record").get<int>(), std::stoi(record));
  EXPECT_EQ(refused.at("conflicts")[0].at("now"), 21);
  expectUntouched(path, before, when);
  EXPECT_EQ(listed().size(), 2u) << "a refused undo is no change";

  r = runCli({"undo", path, "--change", "1"});
  EXPECT_EQ(r.status, 3);
  // The table form also names the current value.
  EXPECT_NE(r.out.find("now"), std::string::npos) << r.out;
  expectUntouched(path, before, when);
}

TEST_F(CliHistory, UndoAndRedoFollowTheRulesOfTheWritingCommands) {
  auto r = runCli({"undo", path});
  EXPECT_EQ(r.status, 2) << "nothing to undo";
  expectOneErrorLine(r);

  ASSERT_EQ(adjust().status, 0);
  const Bytes adjusted = readFile(path);
  // A dry run reports the ratings it would change but records nothing (recorded_as 0) and leaves
  // the league and history as they were.
  r = runCli({"undo", path, "--dry-run", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(parseJson(r.out).at("recorded_as"), 0);
  EXPECT_FALSE(parseJson(r.out).at("ratings").empty());
  EXPECT_EQ(readFile(path), adjusted);
  EXPECT_EQ(listed().size(), 1u);
  // There is no change 9, so nothing is written.
  r = runCli({"undo", path, "--change", "9"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(readFile(path), adjusted);

  // The league's default file only with --yes; a team file never.
  for (const std::string name : {"DEFPLYRS.LGE", "TEAM01.LGE"}) {
    SCOPED_TRACE(name);
    const auto other = league(name, fixtures::sampleLeague(20, 2));
    const Bytes otherOriginal = readFile(other);
    // The team file is told apart by its first letter; its adjust is refused with status 2 even
    // with --yes, so it has nothing to undo.
    const bool team = name[0] == 'T';
    ASSERT_EQ(runCli({"adjust", other, "--positions", "QB,C", "--speed=9", "--yes"}).status, team ? 2 : 0);
    if (team) continue;
    r = runCli({"undo", other});
    EXPECT_EQ(r.status, 2);
    // For the default file, undo and redo both need --yes, while a dry run of redo does not.
    EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
    ASSERT_EQ(runCli({"undo", other, "--yes"}).status, 0);
    EXPECT_EQ(readFile(other), otherOriginal);
    r = runCli({"redo", other, "--dry-run", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(parseJson(r.out).at("recorded_as"), 0);
    EXPECT_EQ(readFile(other), otherOriginal);
    EXPECT_EQ(runCli({"redo", other}).status, 2);
    EXPECT_EQ(readFile(other), otherOriginal);
    ASSERT_EQ(runCli({"redo", other, "--yes"}).status, 0);
    EXPECT_NE(readFile(other), otherOriginal);
  }
  // A team file that holds adjusted bytes but never had a change recorded is still refused by
  // undo.
  fixtures::writeFile(dir / "TEAM02.LGE", adjusted);
  EXPECT_EQ(runCli({"undo", (dir / "TEAM02.LGE").string()}).status, 2);
}

// A disk that fills up just as the history is forced to it.
struct FullAtSync : SystemCalls {
  int fdatasync(int) override {
    // Only fdatasync is replaced; it reports a full disk.
    errno = ENOSPC;
    return -1;
  }
};

// The history cannot be kept in two ways here: XDG_STATE_HOME names a regular file, so no folder
// can be made under it, and a sync that fails with ENOSPC.
TEST_F(CliHistory, WritersWriteNothingWhenTheHistoryCannotBeKept) {
  const std::string csv = text("a.csv", "record,SPEED\r\n3,61\r\n");
  const std::vector<std::vector<std::string>> writers{
      {"set", path, "--record", "5", "--rating", "SPEED", "--value", "70"},
      {"adjust", path, "--positions", "QB", "--speed=3"},
      {"import", path, csv},
  };
  const auto when = mtime(path);
  fixtures::writeFile(state.path() / "not-a-folder", {'x'});
  const std::string noFolder = (state.path() / "not-a-folder").string();
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer[0]);
    {
      ::setenv("XDG_STATE_HOME", noFolder.c_str(), 1);
      const auto r = runCli(writer);
      ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
      EXPECT_EQ(r.status, 1);
      expectOneErrorLine(r);
      EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("--no-history"), std::string::npos) << r.err;
      expectUntouched(path, original, when);
    }
    {
      FullAtSync full;
      // The failing sync is installed for the run inside this block.
      SystemCallsOverride installed(full);
      const auto r = runCli(writer);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("No space left"), std::string::npos) << r.err;
      expectUntouched(path, original, when);
    }
  }
  // No failed attempt left a change behind.
  EXPECT_TRUE(listed().empty());

  // Told to, they write without it.
  ::setenv("XDG_STATE_HOME", noFolder.c_str(), 1);
  // writer is a copy, so adding --no-history leaves writers unchanged.
  for (auto writer : writers) {
    SCOPED_TRACE(writer[0]);
    writer.push_back("--no-history");
    EXPECT_EQ(runCli(writer).status, 0);
  }
  ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  EXPECT_NE(readFile(path), original);
  // The league changed, yet with --no-history no change was recorded.
  EXPECT_TRUE(listed().empty());
}

// A history that undo refuses is refused by the writers too: they write nothing rather than
// append a change that could never be undone.
TEST_F(CliHistory, ADamagedHistoryIsNotTrusted) {
  ASSERT_EQ(adjust().status, 0);
  const Bytes adjusted = readFile(path);
  const auto when = mtime(path);
  // The path where the history of this league is kept.
  const auto file = ChangeHistory(path).path();
  const std::string csv = text("a.csv", "record,SPEED\r\n3,61\r\n");
  struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    std::string where;
  };
  const std::vector<Damage> damages{
      {"a byte overwritten", [](Bytes& b) { b[b.size() / 2] = '#'; }, "is damaged at line 2"},
      {"a change of slot 25",
       [](Bytes& b) {
         // An appended change naming slot 25, beyond the rating slots.
         const std::string line = R"({"id":2,"time":"t","source":"cli","action":"adjust","players":1,"ratings":1,"changes":[[4,25,60,61]]})" "\n";
         b.insert(b.end(), line.begin(), line.end());
       },
       "is damaged at line 3 (a slot is out of order or range)"},
  };
  const Bytes intact = readFile(file);
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    Bytes damaged = intact;
    d.apply(damaged);
    fixtures::writeFile(file, damaged);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"undo", path}, {"history", path}, {"adjust", path, "--positions", "QB", "--speed=3"},
          {"set", path, "--record", "5", "--rating", "SPEED", "--value", "70"}, {"import", path, csv}}) {
      SCOPED_TRACE(args[0]);
      const auto r = runCli(args);
      EXPECT_EQ(r.status, 1);
      expectOneErrorLine(r);
      EXPECT_NE(r.err.find(d.where), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("Move it away to start a new history"), std::string::npos) << r.err;
    }
    // The league and the damaged history are both left as they were.
    expectUntouched(path, adjusted, when);
    EXPECT_EQ(readFile(file), damaged);
  }
}

// --output never takes the place of a history, which the writing commands read: not the
// league's own, not one linked elsewhere, and no file among them. The real program, as main
// opens the report.
TEST_F(CliHistory, AReportNeverGoesIntoAHistory) {
  ASSERT_EQ(adjust().status, 0);
  const auto file = ChangeHistory(path).path();
  // A hard link outside the state folder that names the same file as the history.
  std::filesystem::create_hard_link(file, dir / "report.txt");
  const Bytes intact = readFile(file);
  const auto folder = state.historyFolder();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"adjust", path, "--positions", "QB", "--speed=2", "--output", file.string()},
        {"info", path, "--output", file.string()},
        {"info", path, "--output", (dir / "report.txt").string()},
        {"info", path, "--output", (folder / "report.txt").string()},
        {"info", path, "--output", (folder / ".." / "tavrolin" / (file.filename().string() + ".new")).string()}}) {
    SCOPED_TRACE(args.back());
    // The real program, since main is what opens the --output file.
    const auto r = runCliProgram(args);
    EXPECT_EQ(r.status, 2) << r.err;
    expectOneErrorLine(r);
    EXPECT_EQ(readFile(file), intact);
  }
  // Only the history file is left in the folder: neither report.txt nor a ".new" file was made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
      << "no report made among the histories";
  // The history is still intact, so a further adjust appends change 2.
  EXPECT_EQ(adjust().status, 0);
  EXPECT_EQ(listed().size(), 2u);
}

// Fails the league's n-th write (from 1) with EIO; the history's writes go through.
struct LeagueWriteFails : SystemCalls {
  // The league path is made canonical so that it matches the /proc/self/fd link. Only the n-th
  // write sees n reach 0; the writes after it leave n negative and go through.
  LeagueWriteFails(const std::string& league, int n) : league(std::filesystem::canonical(league)), n(n) {}
  ssize_t pwrite(int fd, const void* buf, std::size_t size, off_t at) override {
    std::error_code ec;
    // On Linux the link names the file the descriptor is open on. Descriptors of other files,
    // including the history, never match, and ec swallows errors for descriptors that are not
    // files.
    if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec) == league && --n == 0) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::pwrite(fd, buf, size, at);
  }
  std::filesystem::path league;
  int n;
};

// A pass stopped by a failed write says how many records it wrote before, so that no one runs
// it again and applies those twice, and how to take them back; the history holds those alone.
TEST_F(CliHistory, APassStoppedMidwaySaysWhatItWroteAndHowToTakeItBack) {
  // The quarterbacks lie 17 records apart, each written on its own.
  std::vector<PlayerRecord> records;
  // With positions taken from i % 17, six quarterbacks fall among 100 records, so failing the
  // fourth write leaves three written.
  for (std::uint16_t i = 0; i < 100; ++i) records.push_back(makeRecord(i, static_cast<std::uint8_t>(i % 17)));
  const std::string s = league("s.lge", records);
  const Bytes before = readFile(s);
  const std::string failure = "tavrolin-cli: cannot write " + s + ": Input/output error (the record is left as it was); ";
  {
    LeagueWriteFails fails(s, 4);
    SystemCallsOverride installed(fails);
    const auto r = runCli({"adjust", s, "--positions", "QB", "--speed=2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, failure + "3 records were written before it, which tavrolin-cli undo takes back\n");
  }
  auto r = runCli({"history", s, "--format", "json"});
  // The history records only the three players that were written.
  EXPECT_EQ(parseJson(r.out).at("changes")[0].at("players"), 3);
  ASSERT_EQ(runCli({"undo", s}).status, 0);
  EXPECT_EQ(readFile(s), before);

  // An undo stopped midway is taken back by redo.
  ASSERT_EQ(runCli({"adjust", s, "--positions", "QB", "--speed=2"}).status, 0);
  const Bytes adjusted = readFile(s);
  {
    // The undo of the full adjust fails at its second record write, so one record is back as it
    // was.
    LeagueWriteFails fails(s, 2);
    SystemCallsOverride installed(fails);
    r = runCli({"undo", s});
    EXPECT_EQ(r.err, failure + "1 record was written before it, which tavrolin-cli redo takes back\n");
  }
  // Redo takes back the partial undo, giving the fully adjusted league.
  ASSERT_EQ(runCli({"redo", s}).status, 0);
  EXPECT_EQ(readFile(s), adjusted);
  {
    LeagueWriteFails fails(s, 2);
    SystemCallsOverride installed(fails);
    r = runCli({"adjust", s, "--positions", "QB", "--speed=2", "--no-history"});
    // Without a history the message only says that the records stay written.
    EXPECT_EQ(r.err, failure + "1 record was written before it and stay so (no history was kept)\n");
  }
}

// Each change past the thousandth drops the oldest one kept; the writer says so, and an undo
// of a dropped change says why it cannot be.
TEST_F(CliHistory, ChangesDroppedFromTheHistoryAreTold) {
  {
    struct NoSync : SystemCalls {
      // The sync reports success without waiting for the disk.
      int fdatasync(int) override { return 0; }
    } noSync;  // a thousand changes, not a thousand waits for the disk
    SystemCallsOverride installed(noSync);
    ChangeHistory history(path);
    // The history is filled to kKeptChanges directly, each entry changing record 5, slot 5 from 50
    // to 51, so the next set becomes change 1001 and pushes out change 1.
    for (std::size_t i = 0; i < kKeptChanges; ++i) history.append(kSourceCli, ChangeAction(kSetKind), {{{5, 5, 50, 51}}});
  }
  auto r = runCli({"set", path, "--record", "5", "--rating", "SPEED", "--value", "70"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "tavrolin-cli: to keep change 1001, the history of " + path +
                       " dropped its oldest change (1), which can no longer be undone\n");
  // undo and history refuse the dropped change alike, with status 2.
  for (const std::string command : {"undo", "history"}) {
    r = runCli({command, path, "--change", "1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrolin-cli: change 1 is no longer in the history of " + std::filesystem::canonical(path).string() +
                         ", which keeps the latest 1000 changes: it can no longer be undone\n");
  }
}

// A history crafted to nest without end is refused within a small multiple of its line.
TEST_F(CliHistory, AHistoryNestedWithoutEndIsRefusedInLittleMemory) {
  const auto file = ChangeHistory(path).path();
  std::filesystem::create_directories(file.parent_path());
  // After the header, a second line opens an object whose "x" is followed by 15 MiB of '['
  // characters.
  std::string text = headerLine(std::filesystem::canonical(path).string()) + R"({"id":1,"x":)";
  text.append(15u << 20, '[');
  text += "\n";
  fixtures::writeFile(file, {text.begin(), text.end()});
  // The 96 MiB limit applies to the child alone, so parsing the nesting naively would run out of
  // memory there and not in the tests.
  const auto r = runCliProgram({"history", path}, {.addressSpace = 96u << 20});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavrolin-cli: " + file.string() +
                       " is damaged at line 2 (nested too deep); it cannot be trusted. Move it away to start a new history\n");
}

// The real tavrolin-cli adjusting every player of the largest league, killed once its first
// write has reached the league.
TEST(CliHistoryKill, APassKilledMidwayIsUndoneWhole) {
  // Not on the fixture: this test makes its own state folder and directory.
  fixtures::StateHome state;
  fixtures::TempDir dir;
  const auto path = dir / "player01.lge";
  std::vector<PlayerRecord> records;
  for (std::uint16_t i = 0; i < 32767; ++i) records.push_back(makeRecord(i, static_cast<std::uint8_t>(i % 17)));
  const Bytes original = fixtures::leagueBytes(records);
  const std::vector<std::string> args{"adjust", path.string(), "--positions",
                                      "C,G,T,TE,QB,RB,FB,WR,P,K,DT,DE,OLB,MLB,CB,SS,FS", "--speed=1"};
  // Record 0 is written first, the last record last.
  const auto firstSpeed = kRatingOffset + 5;
  // The offset of the last record's speed byte, the last one the pass writes.
  const auto lastSpeed = (records.size() - 1) * kRecordSize + kRatingOffset + 5;

  bool midway = false;
  // Up to 20 attempts, since a kill can land before the first write or after the pass has ended.
  for (int attempt = 0; attempt < 20 && !midway; ++attempt) {
    fixtures::writeFile(path, original);
    std::filesystem::remove_all(state.historyFolder());
    // The league is opened before the child starts, so the first speed byte can be polled.
    const int league = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(league, 0);
    const pid_t pid = startCliProgram(args);
    std::uint8_t speed = original[firstSpeed];
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Busy-polls until the first speed byte changes, the child exits, or 10 seconds pass.
    while (speed == original[firstSpeed] && !ended && std::chrono::steady_clock::now() < deadline) {
      ASSERT_EQ(::pread(league, &speed, 1, static_cast<off_t>(firstSpeed)), 1);
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    std::uint8_t last = 0;
    ASSERT_EQ(::pread(league, &last, 1, static_cast<off_t>(lastSpeed)), 1);
    ::close(league);
    // Counts only a SIGKILL that landed after the first record was written and before the last
    // was.
    midway = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && speed != original[firstSpeed] &&
             last == original[lastSpeed];
  }
  ASSERT_TRUE(midway) << "the pass was never caught in the middle";

  const auto r = runCli({"undo", path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The undo must restore every byte, whether or not the pass reached each record.
  EXPECT_EQ(readFile(path), original);
}

}  // namespace
}  // namespace tav::test
