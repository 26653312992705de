#include "rankings/core/rankings_state.h"

#include <algorithm>

namespace tav {

void RankingsState::sort(PlayerFile& file, int positionSel, int ratingSel, int categorySel) {
  // Taken only once the whole pass has succeeded: a failed pass leaves the list shown, its
  // top row and the selections it was built with, so that a typed rating still goes to the
  // player and the rating its row shows.
  m_ranking = BuildRanking(file, positionSel, ratingSel, categorySel);
  m_positionSel = positionSel;
  m_ratingSel = ratingSel;
  m_categorySel = categorySel;
  m_topRow = 1;
  m_maxTop = entryCount() - (kVisibleRows - 1);
  m_listReady = true;
}

std::optional<RankingsState::RatingList> RankingsState::changePosition(int positionSel, int ratingSel) {
  m_positionSel = positionSel;
  m_ratingSel = ratingSel;
  return ratingList(positionSel, ratingSel);
}

std::optional<RankingsState::RatingList> RankingsState::ratingList(int positionSel, int ratingSel) {
  if (!isPositionCode(positionSel)) return std::nullopt;
  const PositionGroup group = positionInfo(positionSel).group;
  const int offered = offeredSlotCount(group);
  // A slot the new list lacks gives way to the one "sort" would rank by then, so that the
  // list never stands blank; the slot read stays in force for the rows shown.
  return RatingList{group, offered, ratingSel >= 0 && ratingSel < offered ? ratingSel : RankedSlot(-1)};
}

std::int64_t RankingsState::scrollTarget(Scroll move, std::int64_t current) const {
  switch (move) {
    case Scroll::LineUp: return std::max<std::int64_t>(current - 1, 1);
    case Scroll::LineDown: return std::min(current + 1, m_maxTop);
    case Scroll::PageUp: return std::max<std::int64_t>(current - kPageRows, 1);
    case Scroll::PageDown: return std::min(current + kPageRows, m_maxTop);
  }
  return current;
}

bool RankingsState::scrollTo(std::int64_t position) {
  if (!m_listReady || entryCount() < kVisibleRows) return false;
  m_topRow = std::clamp<std::int64_t>(position, 1, m_maxTop);
  return true;
}

RankingsState::Row RankingsState::drawRow(std::int64_t top, int k) {
  const std::int64_t number = top + k;
  Row row{" ", "0"};
  if (number >= 1 && number <= entryCount()) {
    const RankEntry& entry = m_ranking.entries[static_cast<std::size_t>(number - 1)];
    row = {entry.label, std::to_string(entry.rating)};
  }
  if (k >= 0 && k < kVisibleRows) m_drawn[static_cast<std::size_t>(k)] = row.rating;
  return row;
}

std::int64_t RankingsState::servedNumber(int k) const {
  // Rows 0 .. entryCount() - 1 are served, whichever entries they show.
  if (!m_listReady || k < 0 || k >= entryCount()) return 0;
  const std::int64_t number = m_topRow + k;
  return number >= 1 && number <= entryCount() ? number : 0;
}

const RankEntry* RankingsState::servedEntry(int k) const {
  const std::int64_t number = servedNumber(k);
  return number == 0 ? nullptr : &m_ranking.entries[static_cast<std::size_t>(number - 1)];
}

bool RankingsState::isTyped(int k, std::string_view text) const {
  return servedNumber(k) != 0 && text != m_drawn[static_cast<std::size_t>(k)];
}

std::optional<std::string> RankingsState::writeRow(PlayerFile& file, int k, std::string_view text,
                                                   const ChangeRecorder& recorder) {
  if (k < 0 || k >= kVisibleRows) return std::nullopt;
  std::string& drawn = m_drawn[static_cast<std::size_t>(k)];
  if (text == drawn) return std::nullopt;
  // A row that shows no player has nothing to write to, and without a Rating selection
  // there is no slot: what was typed goes rather than stand there as if written.
  const std::int64_t number = servedNumber(k);
  if (number == 0 || m_ratingSel < 0 || m_ratingSel >= kRatingCount) return drawn;
  RankEntry& entry = m_ranking.entries[static_cast<std::size_t>(number - 1)];
  // A typed text without a number writes nothing: a typo destroys no rating.
  if (const std::optional<std::uint16_t> typed = ReadTypedNumber(text)) {
    WriteRating(file, entry.index, m_ratingSel, *typed, recorder);
    entry.rating = static_cast<std::uint8_t>(holdRating(*typed));  // what the file now holds
  }
  drawn = std::to_string(entry.rating);
  return drawn;
}

}  // namespace tav
