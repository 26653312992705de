#include "history/undo.h"

#include <algorithm>

namespace tav {
namespace {

bool isUndo(const HistoryEntry& e) { return e.action.kind == kUndoKind; }

enum class Step { Undo, Redo };

const HistoryEntry& chooseTarget(std::span<const HistoryEntry> entries, std::optional<std::int64_t> id, Step step,
                                 const std::string& league) {
  if (step == Step::Redo) {
    const auto undo = undoToRedo(entries);
    if (id && undo != id) {
      // The redo asked about, named by the change it gives back, is no longer the one offered.
      const HistoryEntry* asked = findEntry(entries, *id);
      const std::int64_t change = asked && isUndo(*asked) ? undoEffect(entries, *asked)->change : *id;
      throw UndoRefused("the history of " + league + " has changed since: change " + std::to_string(change) +
                        " can no longer be redone");
    }
    if (!undo) throw UndoRefused("nothing to redo: no undo in the history of " + league + " stands since its latest change");
    return *findEntry(entries, *undo);
  }
  if (!id) {
    const auto latest = changeToUndo(entries);
    if (!latest)
      throw UndoRefused("nothing to undo: the history of " + league +
                        (entries.empty() ? " holds no change" : " holds no change that is not undone"));
    return *findEntry(entries, *latest);
  }
  const HistoryEntry* named = findEntry(entries, *id);
  if (!named) throw UndoRefused(notKeptText(entries, *id, league));
  const std::set<std::int64_t> undone = undoneChanges(entries);
  if (undone.contains(*id)) {
    // The undo that counts is the latest one of it that is not undone itself.
    const auto by = std::find_if(entries.rbegin(), entries.rend(), [&](const HistoryEntry& e) {
      return isUndo(e) && e.action.undoes == *id && !undone.contains(e.id);
    });
    throw UndoRefused("change " + std::to_string(*id) + " is undone already, by change " + std::to_string(by->id) +
                      "; undo that one to give it back");
  }
  return *named;
}

UndoResult revert(PlayerFile& file, ChangeHistory& history, std::optional<std::int64_t> id, Step step, bool dryRun,
                  const std::string& source) {
  ChangeAction action(kUndoKind);
  UndoResult result;
  // The undo is recorded under the lock, just before its first write, and what of it did not
  // reach the league is taken back.
  HistoryEntry recorded;
  ChangeRecorder recorder{
      .beforeWrite =
          [&](const ChangeList& writes) {
            const Recorded r = history.append(source, action, writes.changes());
            recorded = r.entry;
            result.undoId = r.entry.id;
            result.droppedText = r.droppedText(file.path());
          },
      .stoppedEarly = [&](const ChangeList& writes,
                          std::size_t reached) { history.takeBack(recorded, std::span(writes.changes()).first(reached)); }};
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
  const HistoryEntry& chosen = chooseTarget(entries, id, step, history.league());
  result.what = describeChange(entries, chosen);
  if (step == Step::Redo) {
    result.redone = undoEffect(entries, chosen)->change;
    if (const HistoryEntry* redone = findEntry(entries, *result.redone)) result.redoneWhat = describeChange(entries, *redone);
  }
  std::optional<HistoryEntry> found = history.find(chosen.id);
  if (!found) throw HistoryError(history.path().string() + " changed while it was read; try again");
  result.target = std::move(*found);
  action.undoes = chosen.id;

  result.writes.reserve(result.target.ratings);
  forEachBesideRecord(league, result.target.changes, [&](const RatingChange& c, const PlayerRecord* record) {
    if (!record) {
      result.conflicts.push_back({c, std::nullopt});
      return;
    }
    const std::uint8_t now = record->rating(c.slot);
    if (now == c.newValue)
      result.writes.push_back({c.record, c.slot, c.newValue, c.oldValue});
    else if (now != c.oldValue)
      result.conflicts.push_back({c, now});
  });
  std::vector<RatingChange>().swap(result.target.changes);  // counted, no longer listed: its memory goes
  if (!result.conflicts.empty() || dryRun) return result;

  writer->plan(result.writes);
  writer->write();
  // A change whose ratings all hold their old values (its program was killed between
  // recording and writing it) needs nothing written, but its undo is recorded all the same,
  // so that it counts as undone: were it an undo, the change it names stands again.
  if (result.writes.empty()) recorder.beforeWrite(ChangeList{});
  return result;
}

}  // namespace

const HistoryEntry* findEntry(std::span<const HistoryEntry> entries, std::int64_t id) {
  // Their ids count up.
  const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const HistoryEntry& e, std::int64_t wanted) { return e.id < wanted; });
  return it != entries.end() && it->id == id ? &*it : nullptr;
}

std::set<std::int64_t> undoneChanges(std::span<const HistoryEntry> entries) {
  // Newest first, so that whether an undo is undone itself is settled before it counts.
  std::set<std::int64_t> undone;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (isUndo(*it) && !undone.contains(it->id)) undone.insert(it->action.undoes);
  return undone;
}

std::optional<std::int64_t> changeToUndo(std::span<const HistoryEntry> entries) {
  const std::set<std::int64_t> undone = undoneChanges(entries);
  for (auto e = entries.rbegin(); e != entries.rend(); ++e)
    if (!isUndo(*e) && !undone.contains(e->id)) return e->id;
  return std::nullopt;
}

std::optional<std::int64_t> undoToRedo(std::span<const HistoryEntry> entries) {
  const std::set<std::int64_t> undone = undoneChanges(entries);
  for (auto e = entries.rbegin(); e != entries.rend() && isUndo(*e); ++e) {
    if (undone.contains(e->id)) continue;
    // A redo that stands is passed over: what lies behind it may still be redone.
    if (!undoEffect(entries, *e)->redo) return e->id;
  }
  return std::nullopt;
}

std::optional<UndoEffect> undoEffect(std::span<const HistoryEntry> entries, const HistoryEntry& undo) {
  if (!isUndo(undo)) return std::nullopt;
  UndoEffect effect;
  for (const HistoryEntry* at = &undo;; effect.redo = !effect.redo) {
    effect.change = at->action.undoes;
    at = findEntry(entries, effect.change);
    // A change no longer kept was most likely no undo: the oldest go first.
    if (!at || !isUndo(*at)) return effect;
  }
}

std::string describeChange(std::span<const HistoryEntry> entries, const HistoryEntry& change) {
  const auto effect = undoEffect(entries, change);
  if (!effect) return change.describe();
  return std::string(effect->redo ? "redo" : "undo") + " of " + std::to_string(effect->change);
}

UndoResult undoChange(PlayerFile& file, ChangeHistory& history, std::optional<std::int64_t> id, bool dryRun,
                      const std::string& source) {
  return revert(file, history, id, Step::Undo, dryRun, source);
}

UndoResult redoChange(PlayerFile& file, ChangeHistory& history, bool dryRun, const std::string& source,
                      std::optional<std::int64_t> undo) {
  return revert(file, history, undo, Step::Redo, dryRun, source);
}

}  // namespace tav
