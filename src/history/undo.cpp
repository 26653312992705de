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

std::set<std::int64_t> undoneChanges(std::span<const HistoryEntry> entries) {
  // Newest first, so that whether an undo is undone itself is settled before it counts.
  std::set<std::int64_t> undone;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->action.kind == kUndoKind && !undone.contains(it->id)) undone.insert(it->action.undoes);
  return undone;
}

UndoResult undoChange(PlayerFile& file, ChangeHistory& history, std::optional<std::int64_t> id, bool dryRun,
                      const std::string& source) {
  ChangeAction action(kUndoKind);
  UndoResult result;
  // The undo is recorded under the lock, just before its first write.
  ChangeRecorder recorder{.beforeWrite = [&](const ChangeList& writes) { result.undoId = history.append(source, action, writes.changes()); }};
  std::optional<ChangeWriter> writer;
  std::optional<LeagueReader> reader;
  if (dryRun)
    reader.emplace(file);
  else
    writer.emplace(file, recorder);  // from the first read to the last write
  LeagueReader& league = dryRun ? *reader : writer->league();

  // Only the change undone is read with its ratings, so that a long history takes no more
  // memory than its longest line.
  const std::vector<HistoryEntry> entries = history.read(ChangeHistory::Changes::Counted);
  const std::int64_t target = chooseTarget(entries, id, history.league()).id;
  std::optional<HistoryEntry> found = history.find(target);
  if (!found) throw HistoryError(history.path().string() + " changed while it was read; try again");
  result.target = std::move(*found);
  action.undoes = target;

  PlayerRecord record;
  result.writes.reserve(result.target.ratings);
  byRecord(result.target.changes, [&](std::uint32_t index, auto first, auto last) {
    const bool present = league.readAt(index, record);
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
  std::vector<RatingChange>().swap(result.target.changes);  // counted, no longer listed: its memory goes
  if (!result.conflicts.empty() || dryRun) return result;

  writer->plan(result.writes);
  writer->write();
  return result;
}

}  // namespace tav
