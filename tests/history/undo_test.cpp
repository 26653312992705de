// Undo over a real league: the writers record their changes ahead of writing them, and an
// undo gives back exactly the bytes the change found, all or nothing.
#include "history/undo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "adjust/core/adjustment.h"
#include "fixtures.h"
#include "playerfile/system_calls.h"
#include "rankings/core/ranking.h"

namespace tav {
namespace {

namespace fx = fixtures;
using Bytes = std::vector<std::uint8_t>;

class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    fx::writeFile(path, original);
    ASSERT_TRUE(file.open(path.string()));
    for (int code : {0, 4, 9, 12}) flags[static_cast<std::size_t>(code)] = 1;
    amounts.m_addSpeed = 7;
    amounts.m_addKickLength = -40;
    amounts.m_addIntercept = 90;
  }
  std::int64_t adjust() {
    return RunAdjustmentPass(file, flags, amounts, recordInHistory(path.string(), kSourceCli, PassAction("adjust", flags, amounts)))
        .edited;
  }
  ChangeRecorder record(const std::string& action, const char* source = kSourceCli) {
    return recordInHistory(path.string(), source, ChangeAction(action));
  }
  UndoResult undo(std::optional<std::int64_t> id = {}, bool dryRun = false) {
    ChangeHistory h = history();
    return undoChange(file, h, id, dryRun, kSourceCli);
  }
  ChangeHistory history() const { return ChangeHistory(path.string()); }
  Bytes bytes() const { return fx::readFile(path); }

  fx::StateHome state;
  fx::TempDir dir;
  std::filesystem::path path = dir / "player01.lge";
  // Stray positions and ratings outside 20..99 among them, and a partial record behind.
  Bytes original = fx::leagueBytes(fx::sampleLeague(300, 5), {1, 2, 3, 4, 5});
  PlayerFile file;
  PositionFlags flags{};
  Amounts amounts;
};

TEST_F(Undo, GivesBackTheBytesAndRedoGivesTheChangeBack) {
  adjust();
  const Bytes adjusted = bytes();
  ASSERT_NE(adjusted, original);
  const auto entries = history().read();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].describe(), "adjust C,QB,K,OLB speed=7 intercept=90 kick-length=-40");

  UndoResult r = undo();
  EXPECT_EQ(r.target.id, 1);
  EXPECT_EQ(r.undoId, 2);
  EXPECT_EQ(r.writes.size(), entries[0].changes.size());
  EXPECT_TRUE(r.conflicts.empty());
  EXPECT_EQ(bytes(), original);
  EXPECT_EQ(file.tell(), 0);
  EXPECT_EQ(undoneChanges(history().read()), std::set<std::int64_t>{1});

  ChangeHistory h = history();
  r = redoChange(file, h, false, kSourceCli);
  EXPECT_EQ(r.target.id, 2);
  EXPECT_EQ(r.redone, 1);
  EXPECT_EQ(r.undoId, 3);
  EXPECT_EQ(bytes(), adjusted);
  EXPECT_EQ(undoneChanges(history().read()), std::set<std::int64_t>{2});
  EXPECT_EQ(undo().target.id, 1);  // undone anew, not the redo
  EXPECT_EQ(bytes(), original);

  // A typed rating is undone like any change.
  WriteRating(file, 4, 5, 150, record("typed-rating", kSourceDesktop));
  EXPECT_NE(bytes(), original);
  EXPECT_EQ(undo().target.action.kind, "typed-rating");
  EXPECT_EQ(bytes(), original);
}

TEST_F(Undo, ARatingChangedSinceMakesItRefuseAndWriteNothing) {
  adjust();
  const auto entry = history().read().at(0);
  const RatingChange touched = entry.changes.at(3);
  // set writes another value into one of its ratings.
  WriteRating(file, touched.record, touched.slot, touched.newValue == 60 ? 61 : 60, record("set"));
  const Bytes before = bytes();
  const auto historyBefore = fx::readFile(history().path());

  const UndoResult r = undo(1);
  ASSERT_EQ(r.conflicts.size(), 1u);
  EXPECT_EQ(r.conflicts[0].change, touched);
  EXPECT_EQ(r.conflicts[0].found, touched.newValue == 60 ? 61 : 60);
  EXPECT_EQ(r.undoId, 0);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(fx::readFile(history().path()), historyBefore) << "a refused undo is no change";

  // Once the later change is undone, the first one can be.
  EXPECT_EQ(undo().target.id, 2);
  EXPECT_TRUE(undo(1).conflicts.empty());
  EXPECT_EQ(bytes(), original);
}

// Fails every write to the league after the first `allowed`, as a crash in the middle of the
// pass would stop it.
struct StopWritingAfter : SystemCalls {
  explicit StopWritingAfter(int allowed, ino_t league) : allowed(allowed), league(league) {}
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_ino == league && allowed-- <= 0) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::pwrite(fd, buf, n, at);
  }
  int allowed;
  ino_t league;
};

TEST_F(Undo, APassCutShortIsUndoneWhole) {
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  {
    StopWritingAfter stop(1, st.st_ino);
    SystemCallsOverride installed(stop);
    EXPECT_THROW(adjust(), FileError);
  }
  ASSERT_NE(bytes(), original);
  const UndoResult r = undo();
  EXPECT_TRUE(r.conflicts.empty());
  EXPECT_LT(r.writes.size(), r.target.ratings) << "the ratings never written need nothing";
  EXPECT_EQ(bytes(), original);
}

// Looks, at the first write to the league, at what its history holds by then.
struct WriteAheadWatch : SystemCalls {
  WriteAheadWatch(ino_t league, ChangeHistory& history) : league(league), history(history) {}
  int fdatasync(int fd) override {
    ++syncs;
    return SystemCalls::fdatasync(fd);
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
    struct stat st{};
    if (!seen && ::fstat(fd, &st) == 0 && st.st_ino == league) {
      seen = true;
      syncsBefore = syncs;
      const auto entries = history.read();
      lastIdBefore = entries.empty() ? 0 : entries.back().id;
    }
    return SystemCalls::pwrite(fd, buf, n, at);
  }
  ino_t league;
  ChangeHistory& history;
  bool seen = false;
  int syncs = 0;
  int syncsBefore = -1;
  std::int64_t lastIdBefore = -1;
};

TEST_F(Undo, EveryChangeIsOnTheDiskBeforeTheLeagueChanges) {
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const std::vector<std::pair<std::string, std::function<void()>>> writers{
      {"adjustment pass", [&] { adjust(); }},
      {"typed rating",
       [&] { WriteRating(file, 0, 5, 21, record("typed-rating", kSourceDesktop)); }},
      {"undo", [&] { undo(); }},
  };
  std::int64_t id = 0;
  for (const auto& [name, write] : writers) {
    SCOPED_TRACE(name);
    ChangeHistory h = history();
    WriteAheadWatch watch(st.st_ino, h);
    {
      SystemCallsOverride installed(watch);
      write();
    }
    ++id;
    ASSERT_TRUE(watch.seen);
    EXPECT_EQ(watch.lastIdBefore, id);
    EXPECT_GT(watch.syncsBefore, 0);
  }
}

TEST_F(Undo, RefusesWhatCannotBeUndone) {
  EXPECT_THROW(undo(), UndoRefused);
  adjust();
  EXPECT_THROW(undo(7), UndoRefused);
  const Bytes adjusted = bytes();

  const UndoResult dry = undo(1, true);
  EXPECT_FALSE(dry.writes.empty());
  EXPECT_EQ(dry.undoId, 0);
  EXPECT_EQ(bytes(), adjusted);
  EXPECT_EQ(history().read().size(), 1u);

  undo(1);
  try {
    undo(1);
    ADD_FAILURE() << "undone twice";
  } catch (const UndoRefused& e) {
    EXPECT_NE(std::string(e.what()).find("by change 2"), std::string::npos) << e.what();
  }
  EXPECT_EQ(bytes(), original);
}

TEST_F(Undo, RecordsNoLongerInTheLeagueAreConflicts) {
  adjust();
  const auto changes = history().read().at(0).changes;
  const std::uint32_t keep = changes.back().record;  // the last changed record goes
  file.close();
  std::filesystem::resize_file(path, keep * kRecordSize);
  ASSERT_TRUE(file.open(path.string()));
  const Bytes before = bytes();
  const UndoResult r = undo();
  ASSERT_FALSE(r.conflicts.empty());
  EXPECT_EQ(r.conflicts[0].change.record, keep);
  EXPECT_FALSE(r.conflicts[0].found);
  EXPECT_EQ(bytes(), before);
}

TEST(UndoneChanges, AnUndoCountsWhileItIsNotUndoneItself) {
  const auto change = [](std::int64_t id, std::int64_t undoes = 0) {
    HistoryEntry e;
    e.id = id;
    e.action.kind = undoes ? kUndoKind : "adjust";
    e.action.undoes = undoes;
    return e;
  };
  struct Case {
    std::string name;
    std::vector<HistoryEntry> entries;
    std::set<std::int64_t> undone;
  };
  const std::vector<Case> cases{
      {"no undo", {change(1), change(2)}, {}},
      {"undone", {change(1), change(2, 1)}, {1}},
      {"redone", {change(1), change(2, 1), change(3, 2)}, {2}},
      {"undone again", {change(1), change(2, 1), change(3, 2), change(4, 3)}, {1, 3}},
      {"undone, redone, undone anew", {change(1), change(2, 1), change(3, 2), change(4, 1)}, {1, 2}},
      {"an older change undone past a newer one", {change(1), change(2), change(3, 1)}, {1}},
      {"the undone change no longer kept", {change(5, 4), change(6, 5)}, {5}},
  };
  for (const Case& c : cases) EXPECT_EQ(undoneChanges(c.entries), c.undone) << c.name;
}

}  // namespace
}  // namespace tav
