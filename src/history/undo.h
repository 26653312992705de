#pragma once
// Undoing a change of the history: each rating it changed gets its old value back, all of
// them or none. The undo is itself a change of the history, so undoing it gives the change
// back: a redo is an undo of an undo. Which changes count as undone, and which change Undo
// and Redo take, is decided here, for every front end alike.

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

// Change `id` among `entries` (oldest first, as a history reads them); null when they do not
// hold it.
const HistoryEntry* findEntry(std::span<const HistoryEntry> entries, std::int64_t id);

// The ids of the changes that a later undo reverted, that undo not being undone itself (an
// undo of an undo gives the change back: it counts as not undone again).
std::set<std::int64_t> undoneChanges(std::span<const HistoryEntry> entries);

// Undo, as in every editor, goes one change further back each time: it takes the latest
// change that is neither an undo (nor a redo) nor undone. None when there is none.
std::optional<std::int64_t> changeToUndo(std::span<const HistoryEntry> entries);
// Redo takes back the latest undo that still stands, as long as no other change was made
// after it (a new change ends what can be redone). None when there is nothing to redo.
std::optional<std::int64_t> undoToRedo(std::span<const HistoryEntry> entries);

// What an undo finally acts on, through undoes of undoes: a change that is no undo (or one no
// longer kept), and whether it takes that change back or gives it back (a redo). None for a
// change that is no undo.
struct UndoEffect {
  std::int64_t change = 0;
  bool redo = false;
  bool operator==(const UndoEffect&) const = default;
};
std::optional<UndoEffect> undoEffect(std::span<const HistoryEntry> entries, const HistoryEntry& undo);
// A change in the words of its history: as describe() says, but an undo by what it acts on,
// "undo of 4" or "redo of 4".
std::string describeChange(std::span<const HistoryEntry> entries, const HistoryEntry& change);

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
  HistoryEntry target;                  // the change undone, its ratings counted but not listed (of a
                                        // redo: the undo taken back)
  std::string what;                     // the target, by describeChange()
  std::optional<std::int64_t> redone;   // of a redo: the change given back
  std::string redoneWhat;               // that change, by describeChange(); empty when no longer kept
  std::vector<RatingChange> writes;     // each rating still at its new value, going back to its old
  std::vector<UndoConflict> conflicts;  // ratings at neither value: then nothing is written
  std::int64_t undoId = 0;              // the undo's own id in the history; 0 when nothing was recorded
  std::string droppedText;              // what the history dropped to take the undo, told as Recorded tells it
};

// Undoes change `id`, or the change that changeToUndo() names, in the open league `file` whose
// history is `history`. A rating that holds the change's old value already needs nothing; a
// rating that holds neither its old nor its new value (something else changed it since) is
// a conflict, and then nothing is written. Otherwise the undo is recorded in the history
// and then written under the league's write lock; with `dryRun` it is only worked out.
// Throws UndoRefused, HistoryError (a history that cannot be read or written) and
// FileError. The file is left at its start.
UndoResult undoChange(PlayerFile& file, ChangeHistory& history, std::optional<std::int64_t> id, bool dryRun,
                      const std::string& source);
// Undoes the undo that undoToRedo() names, as undoChange() does. With `undo`, only that one: a
// history that offers another by the time the lock is held refuses it (UndoRefused).
UndoResult redoChange(PlayerFile& file, ChangeHistory& history, bool dryRun, const std::string& source,
                      std::optional<std::int64_t> undo = std::nullopt);

}  // namespace tav
