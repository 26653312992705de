/*
 * Drives RankingsState over a small league file. StateFile writes centers rated 30 upward plus one
 * guard, sorts them by slot 0 for the On Team category, and the tests then scroll, draw and type
 * into rows. They pin how the top row is clamped to maxTop and which ranked entry each visible row
 * serves. They also pin how a position change swaps the slot that typed ratings go to without
 * rebuilding the list, and when typed text reaches the file. Calls follow a dialog's order: sort,
 * scrollTo, drawRows, then writeRow, because writeRow compares the text with what the row last
 * drew.
 */
#include "rankings/core/rankings_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "playerfile/player_file.h"

namespace tav {
namespace {

using Scroll = RankingsState::Scroll;

// A league of `centers` centers on a team, record i rated 30 + i in every slot, then a guard.
class StateFile : public ::testing::Test {
 protected:
  // Closes the open file before rewriting it and reopens it afterwards, so each call starts from a
  // fresh league; with 25 centers the best center is P24 rated 54 and P0 is last at 30.
  void write(int centers) {
    std::vector<PlayerRecord> league;
    for (int i = 0; i < centers; ++i)
      league.push_back(fixtures::makeRecord(static_cast<std::uint16_t>(i), 0, "P" + std::to_string(i), "X",
                                            static_cast<std::uint8_t>(30 + i)));
    // The guard has position 1 and rating 99, so a sort for position 0 must leave it out even
    // though it outrates every center.
    league.push_back(fixtures::makeRecord(static_cast<std::uint16_t>(centers), 1, "GUARD", "X", 99));
    file_.close();
    fixtures::writeFile(path(), fixtures::leagueBytes(league));
    ASSERT_TRUE(file_.open(path().string()));
  }
  // A state after "sort" for CENTER, POS_RATING, On Team over `centers` centers.
  RankingsState sorted(int centers) {
    write(centers);
    RankingsState state;
    state.sort(file_, 0, 0, kOnTeam);
    return state;
  }
  // The rows drawn from the top row, as the dialog draws them after a sort or a scroll.
  static void drawRows(RankingsState& state) {
    // Calls drawRow for every visible row from topRow; that records the shown text which later
    // writeRow and isTyped calls compare against.
    for (int k = 0; k < kVisibleRows; ++k) state.drawRow(state.topRow(), k);
  }
  std::filesystem::path path() const { return dir_ / "player01.lge"; }
  // Reads a rating byte straight from the file on disk, at the record's offset plus the slot, so
  // writes are checked in the bytes and not through RankingsState.
  int stored(std::size_t record, int slot) const {
    return fixtures::readFile(path())[record * kRecordSize + kRatingOffset + static_cast<std::size_t>(slot)];
  }

  fixtures::TempDir dir_;
  PlayerFile file_;
};

TEST_F(StateFile, OpeningHasNoListAndSortShowsTheFirstPage) {
  RankingsState state;
  EXPECT_FALSE(state.listReady());
  // Before any sort maxTop is 100 and no row serves an entry.
  EXPECT_EQ(state.maxTop(), 100);
  EXPECT_EQ(state.servedEntry(0), nullptr);

  state = sorted(25);
  EXPECT_TRUE(state.listReady());
  EXPECT_EQ(state.entryCount(), 25);
  EXPECT_EQ(state.topRow(), 1);
  // A row shows rank top + row, so 20 visible rows and 25 entries give maxTop 25 - 20 + 1 = 6,
  // where rows 0..19 show ranks 6..25.
  EXPECT_EQ(state.maxTop(), 6);
  EXPECT_EQ(state.drawRow(1, 0).label, "1.P24 X");
  EXPECT_EQ(state.drawRow(1, 0).rating, "54");
  EXPECT_EQ(state.drawRow(6, 19).label, "25.P0 X");
  // Sorting leaves the file positioned at 0.
  EXPECT_EQ(file_.tell(), 0);

  state = sorted(1);
  // With one center maxTop goes negative, 1 - 20 + 1 = -18, and a row past the list draws a blank
  // label with rating 0.
  EXPECT_EQ(state.maxTop(), -18);
  EXPECT_EQ(state.drawRow(1, 1).label, " ");
  EXPECT_EQ(state.drawRow(1, 1).rating, "0");
}

TEST_F(StateFile, ScrollTargetsAndWhetherTheRowsFollow) {
  struct Case {
    int centers;  // -1: before the first "sort"
    Scroll move;
    std::int64_t current;
    std::int64_t target;
    bool rowsFollow;
  };
  const std::vector<Case> cases{
      {-1, Scroll::PageDown, 95, 100, false}, {-1, Scroll::LineDown, 100, 100, false},
      {-1, Scroll::PageUp, 5, 1, false},      {-1, Scroll::LineUp, 1, 1, false},
      {25, Scroll::LineDown, 3, 4, true},     {25, Scroll::LineDown, 6, 6, true},
      {25, Scroll::PageDown, 1, 6, true},     {25, Scroll::PageUp, 6, 1, true},
      {25, Scroll::LineUp, 1, 1, true},       {20, Scroll::LineDown, 1, 1, true},
      {19, Scroll::PageDown, 1, 0, false},    {19, Scroll::LineUp, 1, 1, false},
  };
  for (const auto& c : cases) {
    // centers -1 keeps a default-constructed state, whose top row is 0.
    RankingsState state = c.centers < 0 ? RankingsState{} : sorted(c.centers);
    SCOPED_TRACE(testing::Message() << c.centers << " centers, from " << c.current);
    EXPECT_EQ(state.scrollTarget(c.move, c.current), c.target);
    EXPECT_EQ(state.scrollTo(c.target), c.rowsFollow);
    // When the rows do not follow, topRow stays where it was: 0 before any sort, 1 after one. With
    // 19 centers maxTop is 0, so PageDown aims at 0 and even target 1 is refused; with 20 maxTop
    // is 1 and scrolling to 1 is accepted.
    EXPECT_EQ(state.topRow(), c.rowsFollow ? c.target : (c.centers < 0 ? 0 : 1));
  }
}

TEST_F(StateFile, RowsServeTheEntriesTheyShow) {
  struct Case {
    int centers;
    std::int64_t top;
    int row;
    const char* served;  // label of the entry a typed rating goes to; null for none
  };
  const std::vector<Case> cases{
      {25, 1, 0, "1.P24 X"},  {25, 1, 19, "20.P5 X"}, {25, 6, 0, "6.P19 X"},
      {25, 6, 19, "25.P0 X"}, {5, 1, 4, "5.P0 X"},    {5, 1, 5, nullptr},
      {0, 1, 0, nullptr},
  };
  for (const auto& c : cases) {
    RankingsState state = sorted(c.centers);
    // Row k serves rank top + k, e.g. top 6 row 0 is rank 6, P19 rated 49; rows at or past the end
    // of the list serve none, as does every row of an empty list.
    state.scrollTo(c.top);
    const RankEntry* entry = state.servedEntry(c.row);
    SCOPED_TRACE(testing::Message() << c.centers << " centers, top " << c.top << ", row " << c.row);
    if (!c.served) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->label, c.served);
    }
  }
}

TEST(RankingsState, PositionChangeRefillsTheRatingList) {
  struct Case {
    int position;
    int ratingSel;
    PositionGroup group;
    int offered;
    int selected;
  };
  const std::vector<Case> cases{
      {0, 5, PositionGroup::Line, 17, 5},         {2, 16, PositionGroup::Line, 17, 16},
      {3, 17, PositionGroup::Receiver, 18, 17},   {4, 19, PositionGroup::Quarterback, 20, 19},
      {0, 19, PositionGroup::Line, 17, 0},        {7, 18, PositionGroup::Receiver, 18, 0},
      {8, 19, PositionGroup::Punter, 20, 19},     {9, 0, PositionGroup::Kicker, 20, 0},
      {11, 18, PositionGroup::Defense, 19, 18},   {16, -1, PositionGroup::Defense, 19, 0},
  };
  for (const auto& c : cases) {
    RankingsState state;
    // The selected index keeps the requested rating when it is below the offered count and falls
    // to 0 otherwise, e.g. 19 with 17 offered gives 0 and -1 gives 0, yet ratingSel keeps the
    // number passed in.
    const auto list = state.changePosition(c.position, c.ratingSel);
    SCOPED_TRACE(testing::Message() << "position " << c.position << ", rating " << c.ratingSel);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->group, c.group);
    EXPECT_EQ(list->offered, c.offered);
    EXPECT_EQ(list->selected, c.selected);
    EXPECT_EQ(state.positionSel(), c.position);
    EXPECT_EQ(state.ratingSel(), c.ratingSel) << "the slot read stays in force";
  }
  RankingsState state;
  // Position -1 yields no list but still records rating selection 3.
  EXPECT_FALSE(state.changePosition(-1, 3).has_value());
  EXPECT_EQ(state.ratingSel(), 3);
}

TEST_F(StateFile, TypedRatingGoesToTheShownPlayerInTheSlotInForce) {
  RankingsState state = sorted(25);
  state.scrollTo(6);
  drawRows(state);
  // Rank 6 is record 19; 150 is clamped to 99, written to slot 0, mirrored into the entry, and
  // returned as the text the row should show instead.
  EXPECT_EQ(state.writeRow(file_, 0, "150"), "99");  // rank 6 is record 19
  EXPECT_EQ(stored(19, 0), 99);
  EXPECT_EQ(state.servedEntry(0)->rating, 99);
  EXPECT_EQ(file_.tell(), 0);

  state.writeRow(file_, 1, "300");  // rank 7, record 18: the entry shows what the file holds
  EXPECT_EQ(stored(18, 0), 99);
  EXPECT_EQ(state.drawRow(6, 1).rating, "99");

  // Row 2 is rank 8, record 17: 71 goes to slot 5 while its slot 0 value 30 + 17 = 47 is
  // untouched.
  state.changePosition(1, 5);  // the list stays; SPEED is in force now
  state.writeRow(file_, 2, "71");
  EXPECT_EQ(stored(17, 5), 71);
  EXPECT_EQ(stored(17, 0), 47);

  state.changePosition(0, -1);  // no slot: nothing is written, and the row shows its rating again
  const auto before = fixtures::readFile(path());
  // With ratingSel -1 nothing is written, and the returned text restores what row 3 drew, record
  // 16's 46.
  EXPECT_EQ(state.writeRow(file_, 3, "88"), "46");
  EXPECT_EQ(fixtures::readFile(path()), before);
  EXPECT_EQ(state.servedEntry(3)->rating, 46);
}

TEST_F(StateFile, OnlyATypedNumberIsWritten) {
  // Row 0 shows rank 1, record 24, rated 54.
  struct Case {
    const char* text;
    int stored;              // -1: as it was
    const char* shownAgain;  // what the row is to show instead of the text: the stored rating
  };
  const std::vector<Case> cases{
      {"54", -1, nullptr}, {"150", 99, "99"},   {"5", 20, "20"},     {"42abc", 42, "42"}, {" 54", 54, "54"},
      {"99999", 99, "99"}, {"", -1, "54"},      {"abc", -1, "54"},   {"-5", -1, "54"},    {"  ", -1, "54"},
  };
  for (const auto& c : cases) {
    RankingsState state = sorted(25);
    drawRows(state);
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
    const auto shown = state.writeRow(file_, 0, c.text);
    // Text is read by its leading number and clamped to 20..99: 5 becomes 20, 99999 becomes 99,
    // 42abc is 42. Empty, non-numeric or negative text writes nothing and gets back the drawn 54,
    // and text equal to the drawn 54 returns nullopt.
    EXPECT_EQ(stored(24, 0), c.stored < 0 ? 54 : c.stored);
    EXPECT_EQ(shown, c.shownAgain ? std::optional<std::string>(c.shownAgain) : std::nullopt);
    // Leaving the row again without a change writes nothing more.
    const auto written = fixtures::readFile(path());
    // The row now holds the returned text, or the original when none came back; neither counts as
    // typed, so a second writeRow leaves the bytes alone.
    EXPECT_FALSE(state.isTyped(0, shown.value_or(c.text)));
    state.writeRow(file_, 0, shown.value_or(c.text));
    EXPECT_EQ(fixtures::readFile(path()), written);
  }
}

TEST_F(StateFile, RowsShowingWhatWasDrawnWriteNothing) {
  auto state = sorted(25);
  std::vector<std::string> shown;
  for (int k = 0; k < kVisibleRows; ++k) shown.push_back(state.drawRow(1, k).rating);
  const auto before = fixtures::readFile(path());
  state.changePosition(1, 5);  // another slot in force; the rows still show POS_RATING
  // Each row gets back exactly what it drew, so none is typed even though slot 5 is now in force.
  for (int k = 0; k < kVisibleRows; ++k) state.writeRow(file_, k, shown[static_cast<std::size_t>(k)]);
  state.scrollTo(6);
  drawRows(state);
  // At top 6 row k shows rank 6 + k, record 19 - k, rated 49 - k, the same text drawRows produced.
  for (int k = 0; k < kVisibleRows; ++k) state.writeRow(file_, k, std::to_string(54 - 5 - k));
  EXPECT_EQ(fixtures::readFile(path()), before);
  // Row 0 drew 49, so 48 counts as typed.
  EXPECT_TRUE(state.isTyped(0, "48"));
}

TEST_F(StateFile, RowsPastTheListOrBeforeItWriteNothing) {
  write(5);
  const auto before = fixtures::readFile(path());
  // What was typed there goes again: the row shows what it showed.
  RankingsState state;
  // Before any sort a row shows empty text, which writeRow returns.
  EXPECT_EQ(state.writeRow(file_, 0, "77"), "");
  state.sort(file_, 0, 0, kOnTeam);
  drawRows(state);
  // Row 5 of a five-entry list serves nothing: 77 is replaced by the 0 drawn there, and typing 0
  // itself returns nullopt.
  EXPECT_EQ(state.writeRow(file_, 5, "77"), "0");
  EXPECT_EQ(state.writeRow(file_, 5, "0"), std::nullopt);
  EXPECT_EQ(fixtures::readFile(path()), before);
}

TEST_F(StateFile, FailedSortKeepsTheListShownAndItsSelections) {
  RankingsState state = sorted(25);
  state.scrollTo(6);
  file_.close();
  // The closed file makes the sort throw FileError; the list, top row and all three selections
  // must stay as they were, not take position 1, slot 5 and Free Agent.
  EXPECT_THROW(state.sort(file_, 1, 5, kFreeAgent), FileError);
  EXPECT_EQ(state.entryCount(), 25);
  EXPECT_EQ(state.topRow(), 6);
  EXPECT_EQ(state.servedEntry(0)->label, "6.P19 X");
  EXPECT_EQ(state.positionSel(), 0);
  EXPECT_EQ(state.ratingSel(), 0);
  EXPECT_EQ(state.categorySel(), kOnTeam);
}

}  // namespace
}  // namespace tav
