#pragma once
// Undoing a change of the history: each rating it changed gets its old value back, all of
// them or none. The undo is itself a change of the history, so undoing it gives the change
// back; the rule of which changes count as undone is here too.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "history/history.h"
#include "playerfile/player_file.h"

namespace tav {

// The ids of the changes that a later undo reverted, that undo not being undone itself (an
// undo of an undo gives the change back: it counts as not undone again).
std::set<std::int64_t> undoneChanges(std::span<const HistoryEntry> entries);

// The undo cannot be done as asked: nothing left to undo, no change of that id, or one
// already undone. Nothing was written.
class UndoRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UndoConflict {
  RatingChange change;                // as the history has it
  std::optional<std::uint8_t> found;  // what the league holds now; none when the record is gone
};

struct UndoResult {
  HistoryEntry target;                  // the change undone, its ratings counted but not listed
  std::vector<RatingChange> writes;     // each rating still at its new value, going back to its old
  std::vector<UndoConflict> conflicts;  // ratings at neither value: then nothing is written
  std::int64_t undoId = 0;              // the undo's own id in the history; 0 when nothing was recorded
};

// Undoes change `id`, or the latest change not yet undone, in the open league `file` whose
// history is `history`. A rating that holds the change's old value already needs nothing; a
// rating that holds neither its old nor its new value (something else changed it since) is
// a conflict, and then nothing is written. Otherwise the undo is recorded in the history
// and then written under the league's write lock; with `dryRun` it is only worked out.
// Throws UndoRefused, HistoryError (a history that cannot be read or written) and
// FileError. The file is left at its start.
UndoResult undoChange(PlayerFile& file, ChangeHistory& history, std::optional<std::int64_t> id, bool dryRun,
                      const std::string& source);

}  // namespace tav
