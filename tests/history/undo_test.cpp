// Undo over a real league: the writers record their changes ahead of writing them, and an
// undo gives back exactly the bytes the change found, all or nothing.
#include "history/undo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "adjust/core/adjustment.h"
#include "fixtures.h"
#include "playerfile/change_writer.h"
#include "playerfile/system_calls.h"
#include "rankings/core/ranking.h"

namespace tav {
namespace {

namespace fx = fixtures;
using Bytes = std::vector<std::uint8_t>;

// Every test starts from `original` written to a temporary league and opened, with an adjustment
// pass ready for four position codes; the helpers build a new ChangeHistory from the path on each
// call, so every check reads what is on disk.
class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    fx::writeFile(path, original);
    ASSERT_TRUE(file.open(path.string()));
    // The flag array is indexed by position code; the description checked in the first test names
    // these four codes C, QB, K and OLB.
    for (int code : {0, 4, 9, 12}) flags[static_cast<std::size_t>(code)] = 1;
    // The description lists the amounts as speed, intercept, kick-length, not in the order they
    // are set here, and a negative amount is recorded with its sign.
    amounts.m_addSpeed = 7;
    amounts.m_addKickLength = -40;
    amounts.m_addIntercept = 90;
  }
  // The recorder made for the pass writes its history entry before the league changes, as
  // EveryChangeIsOnTheDiskBeforeTheLeagueChanges checks.
  std::int64_t adjust() {
    return RunAdjustmentPass(file, flags, amounts, recordInHistory(path.string(), kSourceCli, PassAction("adjust", flags, amounts)))
        .edited;
  }
  // A recorder for a single write such as WriteRating, with its entry credited to `source`, which
  // is the command line unless a test says otherwise.
  ChangeRecorder record(const std::string& action, const char* source = kSourceCli) {
    return recordInHistory(path.string(), source, ChangeAction(action));
  }
  // With no id, the change taken is the one changeToUndo picks; with dryRun the planned writes are
  // returned but undoId stays 0 and neither league nor history changes.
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

// The undo is itself entry 2 and its redo is entry 3, which undoes entry 2; after the redo only 2
// counts as undone, so a plain undo takes change 1 again.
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
  // The undo writes leave the file position where it was, at 0.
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

// The later set puts a value into one rating of change 1 that differs from what the pass wrote (61
// if it wrote 60, otherwise 60), so undoing change 1 finds one conflict and refuses as a whole.
TEST_F(Undo, ARatingChangedSinceMakesItRefuseAndWriteNothing) {
  adjust();
  const auto entry = history().read().at(0);
  // `at` throws, failing the test, if the pass changed fewer than four ratings.
  const RatingChange touched = entry.changes.at(3);
  // set writes another value into one of its ratings.
  WriteRating(file, touched.record, touched.slot, touched.newValue == 60 ? 61 : 60, record("set"));
  const Bytes before = bytes();
  const auto historyBefore = fx::readFile(history().path());

  const UndoResult r = undo(1);
  ASSERT_EQ(r.conflicts.size(), 1u);
  EXPECT_EQ(r.conflicts[0].change, touched);
  EXPECT_EQ(r.conflicts[0].found, touched.newValue == 60 ? 61 : 60);
  // undoId 0 means no undo entry was written.
  EXPECT_EQ(r.undoId, 0);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(fx::readFile(history().path()), historyBefore) << "a refused undo is no change";

  // Once the later change is undone, the first one can be.
  EXPECT_EQ(undo().target.id, 2);
  // With change 2 undone, every rating of change 1 holds its newValue again, so nothing conflicts.
  EXPECT_TRUE(undo(1).conflicts.empty());
  EXPECT_EQ(bytes(), original);
}

// Faults in the writes to the league alone: its n-th pwrite (from 0) does as `writes` says,
// a reservation of its space fails when `noSpace` is set, and with `unmeasured` the league
// cannot be measured once it has been written.
using LeagueWrites = std::function<ssize_t(int n, int fd, const void*, std::size_t, off_t)>;
// Faults reach only the league, which is told apart from the history's files by its inode.
struct LeagueFaults : SystemCalls {
  LeagueFaults(ino_t league, LeagueWrites writes, bool noSpace, bool unmeasured = false)
      : league(league), writes(std::move(writes)), noSpace(noSpace), unmeasured(unmeasured) {}
  int fstat(int fd, struct stat* st) override {
    if (unmeasured && count > 0 && isLeague(fd)) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::fstat(fd, st);
  }
  // Calls the real ::fstat, not the overridden one, so the league can still be recognised after
  // `unmeasured` starts failing its fstat.
  bool isLeague(int fd) const {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && st.st_ino == league;
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
    // Without a `writes` function league writes pass straight through and `count` stays 0, so
    // `unmeasured` only fails fstat when a function such as `succeed` is given.
    if (writes && isLeague(fd)) return writes(count++, fd, buf, n, at);
    return SystemCalls::pwrite(fd, buf, n, at);
  }
  int fallocate(int fd, int mode, off_t at, off_t length) override {
    if (noSpace && isLeague(fd)) {
      errno = ENOSPC;
      return -1;
    }
    return SystemCalls::fallocate(fd, mode, at, length);
  }
  ino_t league;
  LeagueWrites writes;
  bool noSpace;
  bool unmeasured;
  int count = 0;
};

// A change that stops partway is in the history as far as it reached the league: no entry
// when nothing did, only the ratings written when some were (more only where a failed write
// could not be put back), and an undo that wrote nothing is no undo; undo then gives back
// the original.
TEST_F(Undo, AChangeStoppedPartwayIsRecordedAsFarAsItReachedTheLeague) {
  const auto fail = [](int err) {
    errno = err;
    return ssize_t{-1};
  };
  struct Case {
    const char* name;
    LeagueWrites writes;
    bool noSpace;
    enum { Nothing, Exactly, AtLeast } recorded;  // what the entry lists of the ratings written
    bool unmeasured = false;
  };
  // Writes everything, but through the counted path, which the unmeasured case needs so that
  // `count` passes 0.
  const LeagueWrites succeed = [](int, int fd, const void* buf, std::size_t size, off_t at) { return ::pwrite(fd, buf, size, at); };
  const std::vector<Case> cases{
      {"no space for the first write", {}, true, Case::Nothing},
      {"the first write fails", [&](int, int, const void*, std::size_t, off_t) { return fail(EIO); }, false, Case::Nothing},
      {"the second write fails",
       [&](int n, int fd, const void* buf, std::size_t size, off_t at) { return n == 0 ? ::pwrite(fd, buf, size, at) : fail(EIO); },
       false, Case::Exactly},
      {"the second write fails halfway and cannot be put back",
       [&](int n, int fd, const void* buf, std::size_t size, off_t at) {
         // Write 1 stores only half its bytes and every later write fails, including any that
         // would put that run back, so the entry may list ratings beyond those that reached the
         // league.
         return n == 0 ? ::pwrite(fd, buf, size, at) : n == 1 ? ::pwrite(fd, buf, size / 2, at) : fail(EIO);
       },
       false, Case::AtLeast},
      {"the league cannot be measured after its first write", succeed, false, Case::Exactly, true},
  };
  // The inode taken once here identifies the league for every fault object in the loop.
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::writeFile(path, original);
    // Each case starts with no history, so the stopped pass, if recorded, is change 1.
    std::filesystem::remove_all(state.historyFolder());
    {
      LeagueFaults faults(st.st_ino, c.writes, c.noSpace, c.unmeasured);
      SystemCallsOverride installed(faults);
      // The override ends at this brace, so the reads and undos after it use the real calls.
      EXPECT_THROW(adjust(), ChangeStopped);
    }
    auto entries = history().read();
    if (c.recorded == Case::Nothing) {
      EXPECT_EQ(bytes(), original);
      EXPECT_TRUE(entries.empty()) << "a change that never reached the league is not listed";
      continue;
    }
    ASSERT_EQ(entries.size(), 1u);
    const auto written = fx::ratingsChanged(original, bytes());
    ASSERT_FALSE(written.empty());
    if (c.recorded == Case::Exactly) {
      EXPECT_EQ(entries[0].changes, written);
    }
    // In every recorded case each rating that differs from the original must be in the entry; only
    // AtLeast lets the entry list more.
    for (const RatingChange& w : written)
      EXPECT_NE(std::find(entries[0].changes.begin(), entries[0].changes.end(), w), entries[0].changes.end());

    // An undo whose first write fails is no undo: change 1 is not undone by it.
    {
      // cases[1].writes fails every league write with EIO, so the undo reaches nothing.
      LeagueFaults faults(st.st_ino, cases[1].writes, false);
      SystemCallsOverride installed(faults);
      EXPECT_THROW(undo(), ChangeStopped);
    }
    EXPECT_EQ(history().read().size(), 1u);
    EXPECT_FALSE(undoneChanges(history().read()).contains(1)) << "change 1 is not undone";
    // With the real calls back, undoing change 1 by its id restores the original bytes.
    EXPECT_TRUE(undo(1).conflicts.empty());
    EXPECT_EQ(bytes(), original);
  }
}

// Looks, at the first write to the league, at what its history holds by then.
struct WriteAheadWatch : SystemCalls {
  // `history` is held by reference, so the caller's ChangeHistory must outlive the watch; `syncs`
  // counts fdatasync on any file.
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

// The writers run in turn on one league and history, so the entry each must have written before
// its first league write has id 1, 2, then 3, and at least one fdatasync must precede that write.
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

// Refused with no history at all and for id 7, which no entry has; a dry run of change 1 lists
// writes yet writes neither league nor history.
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
    // The refusal names the undo, entry 2, that already undid change 1.
    EXPECT_NE(std::string(e.what()).find("by change 2"), std::string::npos) << e.what();
  }
  EXPECT_EQ(bytes(), original);
}

// Truncating to `keep` records drops the last changed record, so the undo finds no value there,
// reports it as a conflict with `found` empty, and writes nothing.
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

// An undo counts its target as undone only while no later undo targets the undo itself; for 1, 2
// undoing 1, 3 undoing 2, 4 undoing 3: 3 cancels 2, 4 cancels 3, so 2 counts again and the result
// is {1, 3}.
TEST(UndoneChanges, AnUndoCountsWhileItIsNotUndoneItself) {
  const auto change = [](std::int64_t id, std::int64_t undoes = 0) {
    HistoryEntry e;
    e.id = id;
    // `undoes` 0 makes an ordinary change.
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
