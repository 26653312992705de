/*
 * Keeps the Change History window's state: load() reads the league's history with only counts,
 * keeps it oldest first in entries_ and turns it into rows newest first, then re-reads the chosen
 * change with its ratings. choose() and load() both go through readChosen(), which drops a choice
 * the history no longer holds. undoStep() and redoStep() use undo.h's rules on entries_ to offer a
 * Step, and run() carries it out, reloads, and keeps any conflicting ratings beside the refused
 * step.
 */
#include "history/history_state.h"

#include <algorithm>
#include <set>

#include "playerfile/open_rules.h"
#include "playerfile/player_facts.h"

namespace tav {
namespace {

// Picks the singular only for exactly 1: counted(1, "rating", "ratings") gives "1 rating", and 0
// gives "0 ratings".
std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

}  // namespace

// Adds one records_ entry per run of equal record indexes, so each record is copied once while the
// changes stay in record order; a missing record is stored as nullopt.
RatedChanges::RatedChanges(LeagueReader& league, std::vector<RatingChange> changes) : changes_(std::move(changes)) {
  forEachBesideRecord(league, changes_, [this](const RatingChange& c, const PlayerRecord* record) {
    if (records_.empty() || records_.back().first != c.record)
      records_.emplace_back(c.record, record ? std::optional(*record) : std::nullopt);
  });
}

RatedChanges::Row RatedChanges::row(std::size_t i) const {
  const RatingChange& c = changes_.at(i);
  // The binary search relies on records_ ascending by index, which holds when the changes come by
  // record as the history keeps them.
  const auto at = std::ranges::lower_bound(records_, c.record, {}, &decltype(records_)::value_type::first);
  // A record that is gone leaves record null, so changeFacts gets null and `now` stays empty.
  const PlayerRecord* record = at != records_.end() && at->first == c.record && at->second ? &*at->second : nullptr;
  ChangeFacts facts = changeFacts(c, record);
  Row row;
  row.record = c.record;
  row.name = std::move(facts.name);
  row.position = std::move(facts.position);
  row.rating = std::move(facts.rating);
  row.oldValue = c.oldValue;
  row.newValue = c.newValue;
  if (record) row.now = record->rating(c.slot);
  return row;
}

std::string HistoryState::Step::question() const {
  // With change 12, what "adjust QB speed=4", 1 rating and 2 players this gives "Undo change 12:
  // adjust QB speed=4, 1 rating of 2 players?".
  return std::string(redo ? "Redo" : "Undo") + " change " + std::to_string(change) + (what.empty() ? "" : ": " + what) +
         ", " + counted(ratings, "rating", "ratings") + " of " + counted(players, "player", "players") + "?";
}

void HistoryState::load(PlayerFile& file) {
  league_ = fileTitle(file.path());
  problem_.clear();
  entries_.clear();
  changes_.clear();
  try {
    // Counted, not listed: only the chosen change is read with its ratings.
    entries_ = ChangeHistory(file.path()).read(ChangeHistory::Changes::Counted);
  } catch (const HistoryError& e) {
    // entries_ was cleared above, so a failed read leaves the list empty with only problem_ set.
    problem_ = "The history of " + league_ + " cannot be read: " + e.what();
  }
  const std::set<std::int64_t> undone = undoneChanges(entries_);
  changes_.reserve(entries_.size());
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
    changes_.push_back({e->id, e->time, e->source, describeChange(entries_, *e), e->players, e->ratings, undone.contains(e->id)});
  readChosen(file);
}

void HistoryState::clear() { *this = HistoryState(); }

void HistoryState::choose(PlayerFile& file, std::optional<std::int64_t> id) {
  conflicts_ = {};
  refused_.reset();
  chosen_ = id;
  readChosen(file);
}

void HistoryState::readChosen(PlayerFile& file) {
  // Cleared first, so a choice that is gone or cannot be found shows no ratings.
  ratings_ = {};
  if (!chosen_ || !findEntry(entries_, *chosen_)) {
    chosen_.reset();
    return;
  }
  std::optional<HistoryEntry> entry = ChangeHistory(file.path()).find(*chosen_);
  if (!entry) return;  // gone since the list was read: the next load follows
  LeagueReader league(file);
  ratings_ = RatedChanges(league, std::move(entry->changes));
}

std::optional<HistoryState::Step> HistoryState::undoStep(bool latest) const {
  const std::optional<std::int64_t> id = latest || !chosen_ ? changeToUndo(entries_) : chosen_;
  const HistoryEntry* entry = id ? findEntry(entries_, *id) : nullptr;
  // A chosen change that is already undone offers no undo, rather than falling back to the latest.
  if (!entry || undoneChanges(entries_).contains(entry->id)) return std::nullopt;
  return Step{false, entry->id, entry->id, describeChange(entries_, *entry), entry->ratings, entry->players};
}

std::optional<HistoryState::Step> HistoryState::redoStep() const {
  const std::optional<std::int64_t> id = undoToRedo(entries_);
  if (!id) return std::nullopt;
  const HistoryEntry& undo = *findEntry(entries_, *id);
  // Follows undos of undos, so the change may be several links back from the undo that is redone.
  const std::int64_t change = undoEffect(entries_, undo)->change;
  const HistoryEntry* given = findEntry(entries_, change);
  return Step{true, undo.id, change, given ? describeChange(entries_, *given) : std::string(), undo.ratings, undo.players};
}

std::string HistoryState::nothingToUndo() const {
  if (!problem_.empty()) return problem_;
  return "Nothing to undo: the history of " + league_ +
         (entries_.empty() ? " holds no change." : " holds no change that is not undone.");
}

UndoResult HistoryState::run(PlayerFile& file, const Step& step) {
  ChangeHistory history(file.path());
  UndoResult result = step.redo ? redoChange(file, history, false, kSourceDesktop, step.target)
                                : undoChange(file, history, step.target, false, kSourceDesktop);
  std::vector<RatingChange> inTheWay;
  inTheWay.reserve(result.conflicts.size());
  for (const UndoConflict& c : result.conflicts) inTheWay.push_back(c.change);
  // A refused step keeps its choice; a step that went through chooses nothing.
  if (inTheWay.empty()) chosen_.reset();
  conflicts_ = {};
  refused_.reset();
  load(file);
  // The conflicts are set after load(), read beside the league as it stands now, so they survive
  // the reload.
  if (!inTheWay.empty()) {
    LeagueReader league(file);
    conflicts_ = RatedChanges(league, std::move(inTheWay));
    refused_ = step;
  }
  return result;
}

}  // namespace tav
