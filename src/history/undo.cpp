#include "history/undo.h"

#include <algorithm>

namespace tav {
namespace {

const HistoryEntry& chooseTarget(const std::vector<HistoryEntry>& entries, std::optional<std::int64_t> id,
                                 const std::string& league) {
  const std::set<std::int64_t> undone = undoneChanges(entries);
  if (!id) {
    const auto latest = std::find_if(entries.rbegin(), entries.rend(),
                                     [&undone](const HistoryEntry& e) { return !undone.contains(e.id); });
    if (latest == entries.rend()) throw UndoRefused("nothing to undo: the history of " + league + " holds no change");
    return *latest;
  }
  const auto it = std::find_if(entries.begin(), entries.end(), [id](const HistoryEntry& e) { return e.id == *id; });
  if (it == entries.end())
    throw UndoRefused("the history of " + league + " holds no change " + std::to_string(*id) + " (it keeps the latest " +
                      std::to_string(kKeptChanges) + ")");
  if (undone.contains(*id)) {
    // The undo that counts is the latest one of it that is not undone itself.
    const auto by = std::find_if(entries.rbegin(), entries.rend(), [&](const HistoryEntry& e) {
      return e.action.kind == kUndoKind && e.action.undoes == *id && !undone.contains(e.id);
    });
    throw UndoRefused("change " + std::to_string(*id) + " is undone already, by change " + std::to_string(by->id) +
                      "; undo that one to give it back");
  }
  return *it;
}

// Calls `each` with every run of changes that belong to one record.
template <class Each>
void byRecord(const std::vector<RatingChange>& changes, Each each) {
  for (auto first = changes.begin(); first != changes.end();) {
    const auto last =
        std::find_if(first, changes.end(), [&](const RatingChange& c) { return c.record != first->record; });
    each(first->record, first, last);
    first = last;
  }
}

}  // namespace

UndoResult undoChange(PlayerFile& file, ChangeHistory& history, std::optional<std::int64_t> id, bool dryRun,
                      const std::string& source) {
  struct RewindAtEnd {
    PlayerFile& file;
    ~RewindAtEnd() {
      if (file.isOpen()) file.rewind();
    }
  } rewindAtEnd{file};
  std::optional<PlayerFile::WriteLock> lock;
  if (!dryRun) lock.emplace(file);  // from the first read to the last write

  const std::vector<HistoryEntry> entries = history.read();
  UndoResult result;
  result.target = chooseTarget(entries, id, history.league());

  const std::uint32_t count = file.recordCount();
  PlayerRecord record;
  byRecord(result.target.changes, [&](std::uint32_t index, auto first, auto last) {
    const bool present = index < count && (file.seekRecord(index), file.readNext(record) == kRecordSize);
    for (auto c = first; c != last; ++c) {
      if (!present) {
        result.conflicts.push_back({*c, std::nullopt});
        continue;
      }
      const std::uint8_t now = record.rating(c->slot);
      if (now == c->newValue)
        result.writes.push_back({index, c->slot, c->newValue, c->oldValue});
      else if (now != c->oldValue)
        result.conflicts.push_back({*c, now});
    }
  });
  if (!result.conflicts.empty() || dryRun) return result;

  ChangeAction action(kUndoKind);
  action.undoes = result.target.id;
  result.undoId = history.append(source, action, result.writes);  // before the first write

  byRecord(result.writes, [&](std::uint32_t index, auto first, auto last) {
    file.seekRecord(index);
    file.readNext(record);
    for (auto w = first; w != last; ++w) {
      if (record.rating(w->slot) != w->oldValue)
        throw FileError("record " + std::to_string(index) + " of " + file.path() +
                        " was changed by another program while it was undone; it is left as it was");
      record.restoreRating(w->slot, w->newValue);
    }
    file.rewriteLast(record);
  });
  return result;
}

}  // namespace tav
