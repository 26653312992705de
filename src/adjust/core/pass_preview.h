#pragma once
// "Preview...": the adjustment pass planned without writing, listed for the user, and written
// by the preview's own "Make Changes" exactly as listed, or not at all when the league has
// changed since.
//
// Typical use:
//   LeagueReader league(file);
//   const PassPreview preview(league, flags, amounts);
//   for (const RatingChange& c : preview.changes()) show(c, preview.playerAt(c.record));
//   if (!preview.write(file, recorder)) tellChangedSince();

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "adjust/core/adjustment.h"
#include "playerfile/change_writer.h"
#include "playerfile/league.h"

namespace tav {

class PassPreview {
 public:
  // Plans the pass over `league` as it stands, from its first record.
  PassPreview(LeagueReader& league, const PositionFlags& flags, const Amounts& amounts);

  // The players of the ticked positions reached, and the records the file no longer held.
  const PassResult& result() const { return m_result; }
  // The ratings that would change, by record, then slot.
  const std::vector<RatingChange>& changes() const { return m_changes.changes(); }
  // The record of a player whose ratings would change, as read.
  const PlayerRecord& playerAt(std::uint32_t record) const;
  // False for a plan too large to hold at once (only a file far larger than any league
  // makes one): listed in part, and never written from here.
  bool complete() const { return m_changes.complete(); }

  // Writes the listed changes through the one write sequence, `recorder` hearing of them
  // first, when the league, read again under its write lock, still plans exactly them.
  // Otherwise writes nothing and returns nothing. The file is left at its start.
  std::optional<PassResult> write(PlayerFile& file, const ChangeRecorder& recorder) const;

 private:
  PositionFlags m_flags;
  Amounts m_amounts;
  PassResult m_result;
  ChangeList m_changes;
  std::vector<std::pair<std::uint32_t, PlayerRecord>> m_players;  // in file order
};

}  // namespace tav
