// What the Change History window decides, over histories made by real changes and undoes:
// which change Undo and Redo take and how they ask, the ratings of the chosen change beside
// the league as it stands, and an undo that ratings changed since refuse.
#include "history/history_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "adjust/core/adjustment.h"
#include "fixtures.h"
#include "playerfile/player_facts.h"

namespace tav {
namespace {

namespace fx = fixtures;
using Bytes = std::vector<std::uint8_t>;

// This is the rating slot that both steps in `make` change. The rows below label it SPEED.
constexpr int kSpeed = 5;

class HistoryStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int qb = *lookUpPosition("QB");
    // Records 0 and 2 are QBs, so a pass changes two players' speed, and the questions read "2
    // ratings of 2 players".
    std::vector<PlayerRecord> players{fx::makeRecord(0, static_cast<std::uint8_t>(qb), "BO", "JONES"),
                                      fx::makeRecord(1, 0, "AL", "GREEN"),
                                      fx::makeRecord(2, static_cast<std::uint8_t>(qb), "ED", "STONE")};
    fx::writeFile(path, fx::leagueBytes(players));
    ASSERT_TRUE(file.open(path.string()));
    qbTicked[static_cast<std::size_t>(qb)] = 1;
    speedUp.m_addSpeed = 3;
  }

  // One step of the history: "pass" (QB speed +3), "set" (a typed rating of record 1),
  // "undo" or "redo" as tavrolin-cli takes them.
  void make(const std::string& step) {
    // A fresh `ChangeHistory` is built for each step, so it always sees what earlier steps wrote.
    ChangeHistory history(path.string());
    if (step == "pass") {
      // The pass and the typed rating are recorded with the desktop source. Undo and redo through
      // `undoChange`/`redoChange` are recorded as cli, as the list test checks.
      RunAdjustmentPass(file, qbTicked, speedUp,
                        recordInHistory(path.string(), kSourceDesktop, PassAction(kMakeChangesKind, qbTicked, speedUp)));
    } else if (step == "set") {
      ChangeWriter writer(file, recordInHistory(path.string(), kSourceDesktop, ChangeAction(kTypedRatingKind)));
      PlayerRecord before;
      // Record 1's current rating is read first, so the typed value is one above whatever earlier
      // cases left behind.
      ASSERT_TRUE(writer.league().readAt(1, before));
      PlayerRecord after = before;
      after.setRating(kSpeed, before.rating(kSpeed) + 1);
      writer.plan(1, before, after);
      writer.write();
    } else if (step == "undo") {
      undoChange(file, history, std::nullopt, false, kSourceCli);
    } else {
      redoChange(file, history, false, kSourceCli);
    }
  }
  HistoryState loaded(const std::vector<std::string>& steps, std::optional<std::int64_t> chosen = {}) {
    for (const auto& s : steps) make(s);
    HistoryState state;
    // `load` must come before `choose`, which picks among the changes that were loaded.
    state.load(file);
    state.choose(file, chosen);
    return state;
  }
  int stored(std::uint32_t record, int slot) const {
    // This reads the byte straight from disk, bypassing `PlayerFile`. For example, record 0 slot 5
    // is at byte `kRatingOffset + 5`.
    return fx::readFile(path)[record * kRecordSize + kRatingOffset + static_cast<std::size_t>(slot)];
  }

  fx::StateHome state;
  // `dir` has to be declared before `path`, because members are built in declaration order and
  // `path` is built from `dir`.
  fx::TempDir dir;
  std::filesystem::path path = dir / "player01.lge";
  PlayerFile file;
  PositionFlags qbTicked{};
  Amounts speedUp;
};

TEST_F(HistoryStateTest, UndoAndRedoTakeWhatTheCommandLineTakesAndAskNamingIt) {
  struct Case {
    std::string name;
    std::vector<std::string> steps;
    std::optional<std::int64_t> chosen;
    std::string undo, redo;  // the questions; empty when the button has nothing to do
  };
  const std::vector<Case> cases{
      {"no change", {}, {}, "", ""},
      {"the latest", {"pass", "set"}, {}, "Undo change 2: typed-rating, 1 rating of 1 player?", ""},
      {"the one chosen", {"pass", "set"}, 1, "Undo change 1: make-changes QB speed=3, 2 ratings of 2 players?", ""},
      {"after an undo", {"pass", "set", "undo"}, {},
       "Undo change 1: make-changes QB speed=3, 2 ratings of 2 players?", "Redo change 2: typed-rating, 1 rating of 1 player?"},
      {"an undone change chosen", {"pass", "set", "undo"}, 2, "", "Redo change 2: typed-rating, 1 rating of 1 player?"},
      {"an undo chosen gives its change back", {"pass", "set", "undo"}, 3, "Undo change 3: undo of 2, 1 rating of 1 player?",
       "Redo change 2: typed-rating, 1 rating of 1 player?"},
      {"everything undone", {"pass", "undo"}, {}, "", "Redo change 1: make-changes QB speed=3, 2 ratings of 2 players?"},
      {"redone", {"pass", "undo", "redo"}, {}, "Undo change 1: make-changes QB speed=3, 2 ratings of 2 players?", ""},
      {"a new change ends what can be redone", {"pass", "undo", "set"}, {}, "Undo change 3: typed-rating, 1 rating of 1 player?", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the history is cleared between cases. The league keeps its drifted ratings, which none
    // of the questions depend on.
    std::filesystem::remove_all(state.historyFolder());
    const HistoryState s = loaded(c.steps, c.chosen);
    // Undo and redo are changes in their own right, so every step adds one entry.
    EXPECT_EQ(s.changes().size(), c.steps.size());
    EXPECT_EQ(s.chosen(), c.chosen);
    const auto undo = s.undoStep();
    const auto redo = s.redoStep();
    EXPECT_EQ(undo ? undo->question() : "", c.undo);
    EXPECT_EQ(redo ? redo->question() : "", c.redo);
  }
}

TEST_F(HistoryStateTest, TheListIsTheCommandLinesNewestFirst) {
  // The message is worded differently for an empty history and for a history that has entries.
  EXPECT_EQ(loaded({}).nothingToUndo(), "Nothing to undo: the history of player01.lge holds no change.");
  const HistoryState s = loaded({"pass", "set", "undo"});
  ASSERT_EQ(s.changes().size(), 3u);
  // Index 0 is the newest change, which is the reverse of the order the history holds them in.
  const auto& newest = s.changes()[0];
  EXPECT_EQ(newest.id, 3);
  EXPECT_EQ(newest.what, "undo of 2");
  EXPECT_EQ(newest.source, "cli");
  EXPECT_FALSE(newest.undone);
  EXPECT_TRUE(s.changes()[1].undone);
  EXPECT_EQ(s.changes()[2].what, "make-changes QB speed=3");
  EXPECT_EQ(s.changes()[2].source, "desktop");
  EXPECT_EQ(s.changes()[2].players, 2u);
  EXPECT_EQ(s.changes()[2].ratings, 2u);
  EXPECT_EQ(s.nothingToUndo(), "Nothing to undo: the history of player01.lge holds no change that is not undone.");
}

TEST_F(HistoryStateTest, TheChosenChangesRatingsStandBesideTheLeagueNow) {
  HistoryState s = loaded({"pass", "set"}, 1);
  ASSERT_EQ(s.ratings().size(), 2u);
  // Rows follow record order: row 0 is record 0 and row 1 is record 2. The pass took speed from 50
  // to 53.
  const RatedChanges::Row row = s.ratings().row(1);
  EXPECT_EQ(row.record, 2u);
  EXPECT_EQ(row.name, "ED STONE");
  EXPECT_EQ(row.position, "QUARTERBACK");
  EXPECT_EQ(row.rating, "SPEED");
  EXPECT_EQ(row.oldValue, 50);
  EXPECT_EQ(row.newValue, 53);
  EXPECT_EQ(row.now, 53);

  // Changed again elsewhere, and the league cut short under the first record.
  make("pass");
  std::filesystem::resize_file(path, kRecordSize);
  s.load(file);
  EXPECT_EQ(s.chosen(), 1);
  EXPECT_EQ(s.ratings().row(0).now, 56);
  EXPECT_EQ(s.ratings().row(1).now, std::nullopt);
  EXPECT_EQ(s.ratings().row(1).name, "");
  EXPECT_EQ(s.ratings().row(1).rating, "SPEED");
}

TEST_F(HistoryStateTest, UndoWritesAndChoosesNothingThenRatingsChangedSinceRefuseTheNext) {
  HistoryState s = loaded({"pass", "set"}, 1);
  // Undoing change 1 puts record 0's speed back to 50 and clears the choice. The new entry is
  // recorded as desktop because it came from the window.
  s.run(file, *s.undoStep());
  EXPECT_EQ(stored(0, kSpeed), 50);
  EXPECT_EQ(s.chosen(), std::nullopt);
  ASSERT_EQ(s.changes().size(), 3u);
  EXPECT_EQ(s.changes()[0].what, "undo of 1");
  EXPECT_EQ(s.changes()[0].source, "desktop");
  EXPECT_TRUE(s.conflicts().empty());

  // Record 1's speed typed over again since change 2: its undo is refused whole.
  make("set");
  s.load(file);
  s.choose(file, 2);
  const auto step = *s.undoStep();
  const Bytes before = fx::readFile(path);
  const UndoResult r = s.run(file, step);
  EXPECT_EQ(r.conflicts.size(), 1u);
  EXPECT_EQ(fx::readFile(path), before);
  ASSERT_EQ(s.conflicts().size(), 1u);
  EXPECT_EQ(s.conflicts().row(0).name, "AL GREEN");
  EXPECT_EQ(s.conflicts().row(0).oldValue, 50);
  EXPECT_EQ(s.conflicts().row(0).newValue, 51);
  EXPECT_EQ(s.conflicts().row(0).now, 52);
  EXPECT_EQ(s.refused()->change, 2);
  EXPECT_EQ(s.chosen(), 2);  // still chosen, and the list as it was
  // The list holds four entries: pass, set, undo of 1, set. The refused undo added none.
  EXPECT_EQ(s.changes().size(), 4u);
  s.choose(file, std::nullopt);
  EXPECT_TRUE(s.conflicts().empty());
}

TEST_F(HistoryStateTest, ARedoAskedAboutIsRefusedWhenTheHistoryMovedOn) {
  // What another program did meanwhile: a new change ends what can be redone, and another
  // undo puts a different redo first.
  for (const std::string meanwhile : {"set", "undo"}) {
    SCOPED_TRACE(meanwhile);
    std::filesystem::remove_all(state.historyFolder());
    HistoryState s = loaded({"pass", "set", "undo"});
    // The redo step is taken before the other program acts. Afterwards a new change leaves nothing
    // to redo, and a further undo puts change 1 first, so running the stale step has to throw
    // rather than write.
    const auto redo = *s.redoStep();
    make(meanwhile);
    const Bytes before = fx::readFile(path);
    EXPECT_THROW(s.run(file, redo), UndoRefused);
    EXPECT_EQ(fx::readFile(path), before);
  }
}

TEST_F(HistoryStateTest, AHistoryThatCannotBeReadIsSaidAndListsNothing) {
  make("pass");
  const auto history = ChangeHistory(path.string()).path();
  // The junk is appended as a whole line with its newline, so it is not treated as a last line cut
  // short, which would be ignored.
  std::ofstream(history, std::ios::app) << "not a change\n";
  HistoryState s = loaded({});
  EXPECT_TRUE(s.changes().empty());
  EXPECT_FALSE(s.undoStep());
  EXPECT_TRUE(s.problem().starts_with("The history of player01.lge cannot be read: ")) << s.problem();
  // When the history cannot be read, the undo message is the problem itself.
  EXPECT_EQ(s.nothingToUndo(), s.problem());
}

}  // namespace
}  // namespace tav
