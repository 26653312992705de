/*
 * Builds a preview by running the planning pass once, keeping each changed player's record and
 * rating changes until the ChangeList is full. write runs the same plan again through a
 * ChangeWriter and compares it, change by change, with the kept list. It writes that list only on
 * an exact match.
 */
#include "adjust/core/pass_preview.h"

#include <algorithm>
#include <stdexcept>

namespace tav {

PassPreview::PassPreview(LeagueReader& league, const PositionFlags& flags, const Amounts& amounts)
    : m_flags(flags), m_amounts(amounts) {
  m_result = PlanAdjustmentPass(league, flags, amounts,
                                [this](std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after) {
                                  // Once the list is full, no later player is kept; complete()
                                  // then turns false and write refuses.
                                  if (m_changes.full()) {
                                    m_changes.setIncomplete();
                                    return;
                                  }
                                  m_players.emplace_back(index, before);
                                  m_changes.addRecord(index, before, after);
                                });
}

const PlayerRecord& PassPreview::playerAt(std::uint32_t record) const {
  // The binary search is valid because players are appended in file order, so indices ascend.
  const auto it = std::ranges::lower_bound(m_players, record, {}, &std::pair<std::uint32_t, PlayerRecord>::first);
  if (it == m_players.end() || it->first != record) throw std::out_of_range("no such player in the preview");
  return it->second;
}

std::optional<PassResult> PassPreview::write(PlayerFile& file, const ChangeRecorder& recorder) const {
  if (!complete()) return std::nullopt;
  const std::vector<RatingChange>& listed = changes();
  ChangeWriter writer(file, recorder);
  // Planned again under the lock, where no cooperating program can write until we are done.
  std::size_t next = 0;
  bool same = true;
  const PassResult now = PlanAdjustmentPass(
      writer.league(), m_flags, m_amounts, [&](std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after) {
        forEachRatingChange(index, before, after, [&](const RatingChange& c) {
          // Each fresh change is compared with the kept one at the same place. next counts every
          // change, so the check below also catches extra changes.
          same = same && next < listed.size() && listed[next] == c;
          ++next;
        });
      });
  // Any difference in the changes, in their number, or in how many records went unreached writes
  // nothing. On a match, the kept list is written and the fresh result returned.
  if (!same || next != listed.size() || now.notReached != m_result.notReached) return std::nullopt;
  writer.plan(listed);
  writer.write();
  return now;
}

}  // namespace tav
