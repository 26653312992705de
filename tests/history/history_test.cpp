// The change history: where it is kept and how it reads, what a crash or a full disk can
// leave of it, its bounds, and what it refuses to trust.
#include "history/history.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>

#include "fixtures.h"
#include "playerfile/system_calls.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
namespace fx = fixtures;
using Json = nlohmann::json;

std::vector<std::string> linesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void appendText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// Skips forcing to the disk: the bounds take many appends, and what they test is not the disk.
struct NoSync : SystemCalls {
  int fdatasync(int) override { return 0; }
  int fsync(int) override { return 0; }
};

ChangeAction adjustAction() {
  ChangeAction a("adjust");
  a.positions = {"QB", "RB"};
  a.amounts = {{"speed", 3}, {"tackling", -2}};
  return a;
}

const std::vector<RatingChange> kSome{{2, 5, 50, 53}, {2, 13, 40, 38}, {7, 5, 60, 63}};

// Every rating of the largest league, each far from where it went.
std::vector<RatingChange> everyRating(std::uint32_t players) {
  std::vector<RatingChange> all;
  for (std::uint32_t r = 0; r < players; ++r)
    for (std::uint8_t s = 0; s < kRatingCount; ++s) all.push_back({r, s, static_cast<std::uint8_t>(200 + s), 20});
  return all;
}

class History : public ::testing::Test {
 protected:
  std::string league(const std::string& name) {
    const fs::path p = leagues / name;
    fx::writeFile(p, fx::leagueBytes({fx::makeRecord(0, 4)}));
    return p.string();
  }

  fx::StateHome state;
  fx::TempDir leagues;
  std::string path = league("player01.lge");
};

TEST_F(History, OneLinePerChangeInTheStateFolderNamedByTheLeague) {
  ChangeHistory history(path);
  EXPECT_EQ(history.append(kSourceCli, adjustAction(), kSome).entry.id, 1);
  EXPECT_EQ(history.append(kSourceDesktop, ChangeAction("typed-rating"), {{{0, 5, 50, 99}}}).entry.id, 2);

  EXPECT_EQ(history.path().parent_path(), state.historyFolder());
  EXPECT_TRUE(std::regex_match(history.path().filename().string(), std::regex("[0-9a-f]{16}\\.jsonl")));
  const auto lines = linesOf(history.path());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Json::parse(lines[0]), Json::parse(R"({"tavrolin_history":1,"file":")" + fs::canonical(path).string() + "\"}"));
  Json first = Json::parse(lines[1]);
  EXPECT_TRUE(std::regex_match(first["time"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  first.erase("time");
  EXPECT_EQ(first, Json::parse(R"({"id":1,"source":"cli","action":"adjust","positions":["QB","RB"],
                                   "amounts":{"speed":3,"tackling":-2},"players":2,"ratings":3,
                                   "changes":[[2,5,50,53,13,40,38],[7,5,60,63]]})"));

  const auto entries = history.read();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].changes, kSome);
  EXPECT_EQ(entries[0].players, 2u);
  EXPECT_EQ(entries[0].ratings, 3u);
  EXPECT_EQ(entries[0].describe(), "adjust QB,RB speed=3 tackling=-2");
  EXPECT_EQ(entries[1].source, kSourceDesktop);
  EXPECT_EQ(entries[1].describe(), "typed-rating");

  // The league found again by another name for it; another league has its own.
  fs::create_symlink(path, leagues / "link.lge");
  EXPECT_EQ(ChangeHistory((leagues / "link.lge").string()).read().size(), 2u);
  EXPECT_EQ(ChangeHistory(leagues.path().string() + "/./player01.lge").path(), history.path());
  EXPECT_NE(ChangeHistory(league("player02.lge")).path(), history.path());
}

TEST_F(History, AnyCharacterOfAPathIsKept) {
  for (const std::string name : {"a \"quoted\"\nline.lge", "caf\xe9 \\ back.lge", "t\xc3\xa9st.lge"}) {
    SCOPED_TRACE(name);
    ChangeHistory history(league(name));
    history.append(kSourceCli, ChangeAction("set"), kSome);
    EXPECT_EQ(history.read().size(), 1u);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(state.historyFolder()), fs::directory_iterator()), 3);
}

TEST_F(History, AppendsAfterWhatAnotherProgramWroteSince) {
  ChangeHistory history(path);
  EXPECT_EQ(history.append(kSourceCli, ChangeAction("set"), kSome).entry.id, 1);
  // Another tavrolin-cli appends change 2, a line longer than a block of reading, between two
  // changes of this process.
  HistoryEntry other;
  other.id = 2;
  other.time = "2026-12-12T18:04:11Z";
  other.source = kSourceCli;
  other.action = ChangeAction("import");
  other.changes = everyRating(1000);
  appendText(history.path(), entryLine(other));
  EXPECT_EQ(history.append(kSourceCli, ChangeAction("set"), kSome).entry.id, 3);
  EXPECT_EQ(history.read().size(), 3u);
  EXPECT_EQ(history.find(2)->changes, other.changes);
}

TEST_F(History, ALastLineCutShortIsIgnoredAndReplaced) {
  ChangeHistory history(path);
  history.append(kSourceCli, ChangeAction("set"), kSome);
  const std::string whole = linesOf(history.path())[1];
  appendText(history.path(), whole.substr(0, whole.size() / 2));  // a crash in the middle of the next line

  EXPECT_EQ(history.read().size(), 1u);
  EXPECT_EQ(history.append(kSourceCli, ChangeAction("import"), kSome).entry.id, 2);
  const auto lines = linesOf(history.path());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Json::parse(lines[2])["action"], "import");

  // Cut short in its first line: no history yet.
  fx::writeFile(history.path(), {'{', '"', 't'});
  EXPECT_TRUE(history.read().empty());
  EXPECT_EQ(history.append(kSourceCli, ChangeAction("set"), kSome).entry.id, 1);
  EXPECT_EQ(history.read().size(), 1u);
}

// A history that undo would refuse is refused by every reader and writer alike, also when
// this process had written it last: nothing is appended to it.
TEST_F(History, RefusesAHistoryItCannotVouchFor) {
  const std::string header = R"({"tavrolin_history":1,"file":")" + fs::canonical(path).string() + "\"}\n";
  const auto change = [](const std::string& id, const std::string& rest) {
    return R"({"id":)" + id + R"(,"time":"t","source":"cli","action":)" + rest + "\n";
  };
  const std::string good = change("1", R"("set","players":1,"ratings":1,"changes":[[0,5,50,60]]})");
  const std::vector<std::pair<std::string, std::string>> cases{
      {"not a history", "hello\n"},
      {"another file's", R"({"tavrolin_history":1,"file":"/elsewhere/player01.lge"})" "\n"},
      {"another version", R"({"tavrolin_history":2,"file":")" + fs::canonical(path).string() + "\"}\n"},
      {"ids not counting up", header + good + good},
      {"a line that is no change", header + good + "{\"id\":2,\"oops\n"},
      {"a slot out of range", header + good + change("2", R"("adjust","players":1,"ratings":1,"changes":[[4,25,60,61]]})")},
      {"a rating out of range", header + good + change("2", R"("adjust","players":1,"ratings":1,"changes":[[4,5,60,300]]})")},
      {"records out of order", header + good + change("2", R"("set","players":2,"ratings":2,"changes":[[9,5,50,60],[4,5,50,60]]})")},
      {"a change that changes nothing", header + change("1", R"("set","players":1,"ratings":1,"changes":[[0,5,50,50]]})")},
      {"counts that disagree", header + change("1", R"("set","players":1,"ratings":2,"changes":[[0,5,50,60]]})")},
      {"an unknown action", header + change("1", R"("erase","players":1,"ratings":1,"changes":[[0,5,50,60]]})")},
      {"an undo of nothing before it", header + change("1", R"("undo","undoes":1,"players":0,"ratings":0,"changes":[]})")},
      {"bytes that are no UTF-8", header + R"({"id":1,"time":"t)" "\xff" R"(","source":"cli","action":"set","players":1,"ratings":1,"changes":[[0,5,50,60]]})" "\n"},
      {"a NUL byte", header + good + std::string("{\"id\":2,\0\n", 10)},
      {"an id that cannot count on", header + change("9223372036854775807", R"("set","players":1,"ratings":1,"changes":[[0,5,50,60]]})")},
  };
  ChangeHistory history(path);
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    history.append(kSourceCli, ChangeAction("set"), kSome);  // written and known to this process before
    fx::writeFile(history.path(), {content.begin(), content.end()});
    // Another program's write, told apart even within the clock's tick.
    fs::last_write_time(history.path(), fs::last_write_time(history.path()) - std::chrono::hours(1));
    try {
      history.read();
      ADD_FAILURE() << "read trusted it";
    } catch (const HistoryUntrusted& e) {
      EXPECT_NE(std::string(e.what()).find(history.path().string()), std::string::npos) << e.what();
    }
    EXPECT_THROW(history.append(kSourceCli, ChangeAction("set"), kSome), HistoryUntrusted);
    // The desktop program would ask whether to go on without a history; not for this one.
    EXPECT_THROW(recordInHistory(path, kSourceDesktop, ChangeAction("set"), [](const HistoryError&) {}).beforeWrite(ChangeList(kSome)),
                 HistoryUntrusted);
    EXPECT_EQ(fx::readFile(history.path()), std::vector<std::uint8_t>(content.begin(), content.end()));
    fs::remove(history.path());
  }
  fs::create_directory(history.path());
  EXPECT_THROW(history.read(), HistoryUntrusted);
}

TEST_F(History, KeepsTheLatestThousandChanges) {
  NoSync noSync;
  SystemCallsOverride installed(noSync);
  ChangeHistory history(path);
  // Each change past the thousandth drops the oldest shown, and says so.
  std::vector<std::int64_t> dropped;
  for (std::size_t i = 0; i < kKeptChanges + kChangeSlack; ++i) {
    const Recorded r = history.append(kSourceCli, ChangeAction("set"), kSome);
    dropped.insert(dropped.end(), r.dropped.begin(), r.dropped.end());
  }
  EXPECT_EQ(dropped.size(), kChangeSlack);
  EXPECT_EQ(dropped.front(), 1);
  EXPECT_EQ(dropped.back(), 100);
  auto entries = history.read();
  ASSERT_EQ(entries.size(), kKeptChanges);
  EXPECT_EQ(entries.front().id, 101);
  EXPECT_FALSE(history.find(100)) << "not among those kept";
  EXPECT_EQ(history.find(101)->changes, kSome);
  EXPECT_EQ(linesOf(history.path()).size(), 1 + kKeptChanges + kChangeSlack) << "dropped in batches, not each time";

  const Recorded trimmed = history.append(kSourceCli, ChangeAction("set"), kSome);
  EXPECT_EQ(trimmed.entry.id, 1101);
  EXPECT_EQ(trimmed.dropped, std::vector<std::int64_t>{101});
  EXPECT_EQ(trimmed.droppedText("p.lge"),
            "to keep change 1101, the history of p.lge dropped its oldest change (101), which can no longer be undone");
  entries = history.read();
  EXPECT_EQ(notKeptText(entries, 101, "p.lge"),
            "change 101 is no longer in the history of p.lge, which keeps the latest 1000 changes: it can no longer be undone");
  ASSERT_EQ(entries.size(), kKeptChanges);
  EXPECT_EQ(entries.front().id, 102);
  EXPECT_EQ(linesOf(history.path()).size(), 1 + kKeptChanges);
  EXPECT_FALSE(fs::exists(history.path().string() + ".new"));
}

TEST_F(History, TheLargestChangeFitsAndPushesOlderOnesOutWhole) {
  ChangeHistory history(path);
  history.append(kSourceCli, ChangeAction("set"), kSome);
  const auto largest = everyRating(32767);
  history.append(kSourceCli, adjustAction(), largest);
  const auto size = fs::file_size(history.path());
  EXPECT_LT(size, kMaxHistoryBytes);
  RecordProperty("largest_change_bytes", std::to_string(size));
  EXPECT_EQ(history.read().size(), 2u);

  const Recorded third = history.append(kSourceCli, ChangeAction("import"), largest);
  EXPECT_EQ(third.entry.id, 3);
  EXPECT_EQ(third.droppedText("p.lge"),
            "to keep change 3, the history of p.lge dropped its 2 oldest changes (1 to 2), which can no longer be undone");
  EXPECT_EQ(notKeptText(history.read(ChangeHistory::Changes::Counted), 1, "p.lge"),
            "change 1 is no longer in the history of p.lge, which dropped it to stay within 8 MiB: it can no longer be undone");
  EXPECT_EQ(notKeptText(history.read(ChangeHistory::Changes::Counted), 4, "p.lge"), "the history of p.lge holds no change 4");
  EXPECT_LE(fs::file_size(history.path()), kMaxHistoryBytes);
  const auto lines = linesOf(history.path());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Json::parse(lines[1])["id"], 3);

  // More than a history may hold is refused, and the history is left as it was.
  const auto before = fx::readFile(history.path());
  EXPECT_THROW(history.append(kSourceCli, adjustAction(), everyRating(50000)), HistoryError);
  EXPECT_EQ(fx::readFile(history.path()), before);
  ChangeList part;  // of a change too large to plan at once
  part.add({0, 0, 50, 60});
  part.setIncomplete();
  EXPECT_THROW(recordInHistory(path, kSourceCli, adjustAction()).beforeWrite(part), HistoryError);
  EXPECT_EQ(fx::readFile(history.path()), before);
}

TEST_F(History, AFolderThatCannotBeMadeStopsTheChangeOrIsReported) {
  fx::writeFile(state.path() / "file", {'x'});
  ::setenv("XDG_STATE_HOME", (state.path() / "file").c_str(), 1);
  ChangeList one;
  one.add({0, 5, 50, 60});

  try {
    recordInHistory(path, kSourceCli, ChangeAction("set")).beforeWrite(one);
    ADD_FAILURE() << "recorded nowhere";
  } catch (const HistoryError& e) {
    EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
  }
  std::vector<std::string> told;
  recordInHistory(path, kSourceDesktop, ChangeAction("typed-rating"),
                  [&told](const HistoryError& e) { told.push_back(e.what()); })
      .beforeWrite(one);
  EXPECT_EQ(told.size(), 1u);
  // Nothing changed, nothing to record, nothing to report.
  recordInHistory(path, kSourceCli, ChangeAction("set")).beforeWrite(ChangeList{});
}

// A disk that fills up just as the history is forced to it.
struct FullAtSync : SystemCalls {
  int fdatasync(int) override {
    errno = ENOSPC;
    return -1;
  }
};

TEST_F(History, AChangeTheDiskCannotTakeLeavesNoTrace) {
  ChangeHistory history(path);
  {
    FullAtSync full;
    SystemCallsOverride installed(full);
    EXPECT_THROW(history.append(kSourceCli, ChangeAction("set"), kSome), HistoryError);
  }
  EXPECT_TRUE(history.read().empty());
  EXPECT_TRUE(fs::is_empty(state.historyFolder())) << "no history file, no temporary one";

  history.append(kSourceCli, ChangeAction("set"), kSome);
  const auto before = fx::readFile(history.path());
  {
    FullAtSync full;
    SystemCallsOverride installed(full);
    EXPECT_THROW(history.append(kSourceCli, ChangeAction("import"), kSome), HistoryError);
  }
  EXPECT_EQ(fx::readFile(history.path()), before) << "the appended line is taken back";
}

// The folder cannot be forced to the disk after a history written anew is renamed into it:
// for the first change, or for one that drops older ones. The change is refused, and the
// history, old or new, does not hold it.
struct FolderNotForced : NoSync {
  int fsync(int) override {
    errno = EIO;
    return -1;
  }
};

TEST_F(History, AHistoryWrittenAnewHoldsTheChangeOnlyOnceItIsOnTheDisk) {
  ChangeHistory history(path);
  fs::create_directories(state.historyFolder());
  FolderNotForced notForced;
  {
    SystemCallsOverride installed(notForced);
    EXPECT_THROW(history.append(kSourceCli, ChangeAction("set"), kSome), HistoryError);
  }
  EXPECT_TRUE(history.read().empty());

  NoSync noSync;
  {
    SystemCallsOverride installed(noSync);
    for (std::size_t i = 0; i < kKeptChanges + kChangeSlack; ++i) history.append(kSourceCli, ChangeAction("set"), kSome);
  }
  {
    SystemCallsOverride installed(notForced);
    EXPECT_THROW(history.append(kSourceCli, ChangeAction("set"), kSome), HistoryError);
  }
  EXPECT_EQ(history.read().back().id, 1100);
  EXPECT_EQ(history.append(kSourceCli, ChangeAction("set"), kSome).entry.id, 1101);
}

// Only a writer, which holds the league's lock, writes the history's temporary file: anything
// found in its place (left by a writer killed while it dropped older changes, or planted as a
// link to another file) goes, and the file is made anew, never written through.
TEST_F(History, TheTemporaryFileIsMadeAnewAndALeftOneGoesAtTheNextWrite) {
  ChangeHistory history(path);
  history.append(kSourceCli, ChangeAction("set"), kSome);
  const fs::path temporary = history.path().string() + ".new";
  appendText(temporary, "left by a writer killed midway");
  history.append(kSourceCli, ChangeAction("set"), kSome);
  EXPECT_FALSE(fs::exists(temporary)) << "gone by the next writer's start, trim or not";

  const fs::path victim = leagues / "victim.txt";
  appendText(victim, "not a history");
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::create_hard_link(victim, temporary);
  fs::remove(history.path());  // the next change writes the history anew
  history.append(kSourceCli, ChangeAction("set"), kSome);
  EXPECT_EQ(linesOf(victim), std::vector<std::string>{"not a history"});
  EXPECT_EQ(fs::status(history.path()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(history.read().size(), 1u);
}

// A folder that another user owns or may write in may hold histories planted there.
TEST_F(History, AFolderThatIsNotTheUsersOwnIsNotTrusted) {
  ChangeHistory history(path);
  history.append(kSourceCli, ChangeAction("set"), kSome);
  const auto before = fx::readFile(history.path());
  struct Case {
    const char* name;
    fs::perms mode;
    uid_t owner;
  };
  for (const Case& c : {Case{"writable by its group", fs::perms::owner_all | fs::perms::group_all, ::geteuid()},
                        Case{"writable by anyone", fs::perms::all, ::geteuid()},
                        Case{"another user's", fs::perms::owner_all, ::geteuid() + 1}}) {
    SCOPED_TRACE(c.name);
    fs::permissions(state.historyFolder(), c.mode);
    if (c.owner != ::geteuid() && ::chown(state.historyFolder().c_str(), c.owner, static_cast<gid_t>(-1)) != 0) {
      std::cout << "cannot give the folder away here (" << std::strerror(errno) << ")\n";
      continue;
    }
    EXPECT_THROW(history.read(), HistoryUntrusted);
    EXPECT_THROW(history.append(kSourceCli, ChangeAction("set"), kSome), HistoryUntrusted);
    EXPECT_EQ(fx::readFile(history.path()), before);
    ASSERT_EQ(::chown(state.historyFolder().c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
  }
  fs::permissions(state.historyFolder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(history.append(kSourceCli, ChangeAction("set"), kSome).entry.id, 2);
}

// A small file system of its own, filled up. Mounting takes root; without it the injected
// fault above stands in for a full disk.
class SmallTmpfs : public History {
 protected:
  void SetUp() override {
    if (::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=64k") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "): the injected full disk stands in";
    mounted = true;
    ::setenv("XDG_STATE_HOME", mountPoint.path().c_str(), 1);
  }
  void TearDown() override {
    if (mounted) ::umount2(mountPoint.path().c_str(), MNT_DETACH);
  }
  void fill() {
    std::ofstream filler(mountPoint / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  fx::TempDir mountPoint;
  bool mounted = false;
};

TEST_F(SmallTmpfs, AFullDiskRefusesTheChangeAndKeepsWhatWasThere) {
  ChangeHistory history(path);
  history.append(kSourceCli, ChangeAction("set"), kSome);
  const auto before = fx::readFile(history.path());
  fill();
  try {
    history.append(kSourceCli, adjustAction(), everyRating(100));
    ADD_FAILURE() << "a full disk took the change";
  } catch (const HistoryError& e) {
    EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
  }
  EXPECT_EQ(fx::readFile(history.path()), before);
  EXPECT_EQ(history.read().size(), 1u);
}

}  // namespace
}  // namespace tav
