#pragma once
// What the Player Ratings dialog remembers between events, and the rules it follows, without
// any window: the ranked list and which of its entries the twenty rows show, the scroll
// bar's bounds, the selections in force, and the write-back of a rating typed over in a row.
// The dialog copies in what its controls hold and draws out what the rows show.
//
// Typical use:
//   RankingsState state;
//   state.sort(file, positionSel, ratingSel, categorySel);
//   for (int k = 0; k < kVisibleRows; ++k) show(k, state.drawRow(state.topRow(), k));
//   if (state.scrollTo(state.scrollTarget(RankingsState::Scroll::PageDown, current))) redraw();
//   if (auto shown = state.writeRow(file, k, text)) show(k, *shown);  // row k lost the focus

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "playerfile/player_file.h"
#include "playerfile/player_record.h"
#include "rankings/core/ranking.h"

namespace tav {

// Entries a click in the scroll bar's shaft moves the rows: half the rows shown.
inline constexpr int kPageRows = kVisibleRows / 2;

class RankingsState {
 public:
  // What one row shows: the entry's label and its rating as a decimal number.
  struct Row {
    std::string label;
    std::string rating;
  };

  // The moves of the scroll bar's arrows and of the shaft beside its thumb.
  enum class Scroll { LineUp, LineDown, PageUp, PageDown };

  // The Rating list after a change of position.
  struct RatingList {
    PositionGroup group;  // names slots 16..19
    int offered;          // items: slots 0 .. offered - 1
    int selected;         // the item to select: the one selected before, if the list has it
  };

  bool listReady() const { return m_listReady; }
  const Ranking& ranking() const { return m_ranking; }
  std::int64_t entryCount() const { return static_cast<std::int64_t>(m_ranking.entries.size()); }
  // Entry number (from 1) shown in the first row, and the largest it may be.
  std::int64_t topRow() const { return m_topRow; }
  std::int64_t maxTop() const { return m_maxTop; }
  int positionSel() const { return m_positionSel; }
  int ratingSel() const { return m_ratingSel; }  // the slot every write-back writes
  int categorySel() const { return m_categorySel; }

  // "sort" with the selections the three lists hold: ranks the players of the file and
  // shows the list from its first entry. When the pass fails, nothing changes.
  void sort(PlayerFile& file, int positionSel, int ratingSel, int categorySel);

  // A change of position with the selections the Position and Rating lists hold at that
  // moment. Nothing to offer when the position is none.
  std::optional<RatingList> changePosition(int positionSel, int ratingSel);
  // The Rating list of position `positionSel` when `ratingSel` was selected before: what
  // every window that offers a position's ratings shows after a change of position.
  static std::optional<RatingList> ratingList(int positionSel, int ratingSel);

  // Where a move takes the scroll bar from `current`: upward moves stop at 1, downward
  // ones at maxTop().
  std::int64_t scrollTarget(Scroll move, std::int64_t current) const;
  // The scroll bar now stands at `position`; true when the rows follow it (a ready list of
  // at least a page), and topRow() is then that position.
  bool scrollTo(std::int64_t position);

  // Row k drawn with entry `top` in the first row: a row past the ranked entries shows " "
  // and 0. What it shows is remembered, so that a typed rating can be told from it.
  Row drawRow(std::int64_t top, int k);

  // The entry row k shows when a rating typed there is written back; null when the row
  // shows none (no list yet, or past the ranked entries).
  const RankEntry* servedEntry(int k) const;
  // Whether row k, holding `text`, holds a typed rating: it serves an entry and its text is
  // no longer what was last drawn or written there, however it got changed.
  bool isTyped(int k, std::string_view text) const;
  // Row k lost the focus holding `text`. A typed number goes, held within 20..99, into rating
  // slot ratingSel() of the record of the entry the row shows, and the entry takes the value
  // written. A text without a number, a row that shows no player and a missing slot (no
  // Rating selection) write nothing. Whatever was typed, the row is then to show the returned
  // text: the rating as the file holds it, or what the row showed before. A rating that
  // changes is handed to `recorder` before it is written.
  std::optional<std::string> writeRow(PlayerFile& file, int k, std::string_view text,
                                      const ChangeRecorder& recorder = {});

 private:
  std::int64_t servedNumber(int k) const;  // 0 for none

  Ranking m_ranking;            // ranks 1..n at entries[0..n-1]
  bool m_listReady = false;     // a "sort" has finished since the opening
  // Wide: a list of more than 32,767 players scrolls too. The thumb is free within 1..100
  // until the first "sort".
  std::int64_t m_topRow = 0;
  std::int64_t m_maxTop = 100;
  int m_positionSel = 0;
  int m_ratingSel = 0;
  int m_categorySel = 0;
  std::array<std::string, kVisibleRows> m_drawn;  // each row's rating as last drawn or written
};

}  // namespace tav
