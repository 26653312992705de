// history and undo, and the change history that the writing commands keep: every change can
// be listed and undone to the byte, an undo that would overwrite a later change is refused,
// and a command writes nothing when its change cannot be recorded first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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
  void SetUp() override {
    // Stray ratings among them, and a partial record behind the last.
    path = league("player01.lge", fixtures::sampleLeague(80, 11), {7, 7, 7});
    original = readFile(path);
  }
  CliResult adjust(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"adjust", path, "--positions", "QB,RB,CB", "--speed=4", "--intercept=-30"};
    args.insert(args.end(), more.begin(), more.end());
    return runCli(args);
  }
  Json history(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"history", path, "--format", "json"};
    args.insert(args.end(), more.begin(), more.end());
    const auto r = runCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return parseJson(r.out);
  }
  // The ids of the changes listed, newest first, with whether each is undone.
  std::vector<std::pair<int, bool>> listed() {
    std::vector<std::pair<int, bool>> out;
    const Json h = history();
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
  EXPECT_GT(change.at("ratings").get<int>(), change.at("players").get<int>());

  auto r = runCli({"undo", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("changed back (undo of change 1: adjust QB,RB,CB speed=4 intercept=-30); recorded as change 2"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(readFile(path), original);
  EXPECT_EQ(listed(), (std::vector<std::pair<int, bool>>{{2, false}, {1, true}}));

  r = runCli({"redo", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("changed again (redo of change 1: adjust QB,RB,CB speed=4 intercept=-30; takes back change 2); "
                       "recorded as change 3"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(readFile(path), adjusted);
  EXPECT_EQ(listed(), (std::vector<std::pair<int, bool>>{{3, false}, {2, true}, {1, false}}));
  ASSERT_EQ(runCli({"undo", path, "--change", "1"}).status, 0);
  EXPECT_EQ(readFile(path), original);

  // The table says the same to a person, a redo by the change it gave back.
  r = runCli({"history", path});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("id  time", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("redo of 1"), std::string::npos) << r.out;
}

// Three changes and three undos leave the league as it was; redo gives them back in their
// order, until a new change ends what can be redone.
TEST_F(CliHistory, EachUndoGoesOneChangeFurtherBackAndRedoForward) {
  const auto speed = [&] { return readFile(path)[4 * kRecordSize + kRatingOffset + 5]; };
  const auto step = [&](const std::string& command) {
    const auto r = runCli({command, path, "--format", "json"});
    EXPECT_EQ(r.status, 0) << command << ": " << r.err;
    return r.status == 0 ? parseJson(r.out) : Json();
  };
  std::vector<int> values{speed()};
  for (const std::string value : {"61", "62", "63"}) {
    ASSERT_EQ(runCli({"set", path, "--record", "4", "--rating", "SPEED", "--value", value}).status, 0);
    values.push_back(speed());
  }
  for (std::int64_t change = 3; change >= 1; --change) {
    EXPECT_EQ(step("undo").at("change"), change);
    EXPECT_EQ(speed(), values[static_cast<std::size_t>(change - 1)]);
  }
  EXPECT_EQ(readFile(path), original);
  auto r = runCli({"undo", path});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("nothing to undo"), std::string::npos) << r.err;

  const Json redo = step("redo");  // takes back the undo of change 1, change 6
  EXPECT_EQ(keys(redo), (std::vector<std::string>{"change", "what", "takes_back", "dry_run", "recorded_as", "ratings"}));
  EXPECT_EQ(redo.at("change"), 1);
  EXPECT_EQ(redo.at("what"), "set");
  EXPECT_EQ(redo.at("takes_back"), 6);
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
  EXPECT_EQ(readFile(path), before);
}

TEST_F(CliHistory, SetAndImportAreUndoneToo) {
  const std::string csv = text("a.csv", "record,SPEED,TACKLING\r\n3,61,62\r\n9,20,20\r\n");
  for (const std::vector<std::string>& writer :
       {std::vector<std::string>{"set", path, "--record", "5", "--rating", "SPEED", "--value", "150"},
        {"import", path, csv}}) {
    SCOPED_TRACE(writer[0]);
    fixtures::writeFile(path, original);
    const auto r = runCli(writer);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(readFile(path), original);
    EXPECT_EQ(history().at("changes")[0].at("action"), writer[0]);
    ASSERT_EQ(runCli({"undo", path}).status, 0);
    EXPECT_EQ(readFile(path), original);
  }
}

TEST_F(CliHistory, AChangeShowsEachRatingByTheLeaguesNames) {
  ASSERT_EQ(runCli({"set", path, "--record", "4", "--rating", "SPEED", "--value", "33"}).status, 0);
  const Json one = history({"--change", "1"});
  EXPECT_EQ(keys(one), (std::vector<std::string>{"id", "time", "source", "action", "what", "players", "undone", "ratings"}));
  ASSERT_EQ(one.at("ratings").size(), 1u);
  const Json& rating = one.at("ratings")[0];
  EXPECT_EQ(keys(rating), (std::vector<std::string>{"record", "name", "position", "slot", "rating", "old", "new"}));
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
  r = runCli({"history", path, "--change", "2"});
  EXPECT_EQ(r.status, 2);
  expectOneErrorLine(r);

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
  const auto when = mtime(path);

  auto r = runCli({"undo", path, "--change", "1", "--format", "json"});
  EXPECT_EQ(r.status, 3);
  expectOneErrorLine(r);
  EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
  const Json refused = parseJson(r.out);
  EXPECT_EQ(refused.at("change"), 1);
  ASSERT_EQ(refused.at("conflicts").size(), 1u);
  EXPECT_EQ(refused.at("conflicts")[0].at("record").get<int>(), std::stoi(record));
  EXPECT_EQ(refused.at("conflicts")[0].at("now"), 21);
  expectUntouched(path, before, when);
  EXPECT_EQ(listed().size(), 2u) << "a refused undo is no change";

  r = runCli({"undo", path, "--change", "1"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("now"), std::string::npos) << r.out;
  expectUntouched(path, before, when);
}

TEST_F(CliHistory, UndoAndRedoFollowTheRulesOfTheWritingCommands) {
  auto r = runCli({"undo", path});
  EXPECT_EQ(r.status, 2) << "nothing to undo";
  expectOneErrorLine(r);

  ASSERT_EQ(adjust().status, 0);
  const Bytes adjusted = readFile(path);
  r = runCli({"undo", path, "--dry-run", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(parseJson(r.out).at("recorded_as"), 0);
  EXPECT_FALSE(parseJson(r.out).at("ratings").empty());
  EXPECT_EQ(readFile(path), adjusted);
  EXPECT_EQ(listed().size(), 1u);
  r = runCli({"undo", path, "--change", "9"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(readFile(path), adjusted);

  // The league's default file only with --yes; a team file never.
  for (const std::string name : {"DEFPLYRS.LGE", "TEAM01.LGE"}) {
    SCOPED_TRACE(name);
    const auto other = league(name, fixtures::sampleLeague(20, 2));
    const Bytes otherOriginal = readFile(other);
    const bool team = name[0] == 'T';
    ASSERT_EQ(runCli({"adjust", other, "--positions", "QB,C", "--speed=9", "--yes"}).status, team ? 2 : 0);
    if (team) continue;
    r = runCli({"undo", other});
    EXPECT_EQ(r.status, 2);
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
  fixtures::writeFile(dir / "TEAM02.LGE", adjusted);
  EXPECT_EQ(runCli({"undo", (dir / "TEAM02.LGE").string()}).status, 2);
}

// A disk that fills up just as the history is forced to it.
struct FullAtSync : SystemCalls {
  int fdatasync(int) override {
    errno = ENOSPC;
    return -1;
  }
};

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
      SystemCallsOverride installed(full);
      const auto r = runCli(writer);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("No space left"), std::string::npos) << r.err;
      expectUntouched(path, original, when);
    }
  }
  EXPECT_TRUE(listed().empty());

  // Told to, they write without it.
  ::setenv("XDG_STATE_HOME", noFolder.c_str(), 1);
  for (auto writer : writers) {
    SCOPED_TRACE(writer[0]);
    writer.push_back("--no-history");
    EXPECT_EQ(runCli(writer).status, 0);
  }
  ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  EXPECT_NE(readFile(path), original);
  EXPECT_TRUE(listed().empty());
}

TEST_F(CliHistory, ADamagedHistoryIsNotTrusted) {
  ASSERT_EQ(adjust().status, 0);
  const Bytes adjusted = readFile(path);
  const auto file = ChangeHistory(path).path();
  auto text = readFile(file);
  text[text.size() / 2] = '#';
  fixtures::writeFile(file, text);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"undo", path}, {"history", path}}) {
    SCOPED_TRACE(args[0]);
    const auto r = runCli(args);
    EXPECT_EQ(r.status, 1);
    expectOneErrorLine(r);
    EXPECT_NE(r.err.find("is damaged at line 2"), std::string::npos) << r.err;
  }
  EXPECT_EQ(readFile(path), adjusted);
}

// The real tavrolin-cli adjusting every player of the largest league, killed once its first
// write has reached the league.
TEST(CliHistoryKill, APassKilledMidwayIsUndoneWhole) {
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
  const auto lastSpeed = (records.size() - 1) * kRecordSize + kRatingOffset + 5;

  bool midway = false;
  for (int attempt = 0; attempt < 20 && !midway; ++attempt) {
    fixtures::writeFile(path, original);
    std::filesystem::remove_all(state.historyFolder());
    const int league = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(league, 0);
    std::string program = TAVROLIN_CLI_PATH;
    std::vector<std::string> copies = args;
    std::vector<char*> argv{program.data()};
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    std::uint8_t speed = original[firstSpeed];
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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
    midway = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && speed != original[firstSpeed] &&
             last == original[lastSpeed];
  }
  ASSERT_TRUE(midway) << "the pass was never caught in the middle";

  const auto r = runCli({"undo", path.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(path), original);
}

}  // namespace
}  // namespace tav::test
