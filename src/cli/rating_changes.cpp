/*
 * Reports the ratings an edit changed. Each spooled record pair is split into per-rating changes,
 * and each change becomes table cells or JSON members with facts from changeFacts. Edits may be
 * read back from a temporary file, so every report walks the spool again rather than keeping the
 * changes.
 */
#include "cli/rating_changes.h"

#include "cli/output.h"
#include "playerfile/player_facts.h"

namespace tav::cli {

void forEachRatingChange(const RecordPair& pair, const std::function<void(const RatingChange&)>& f) {
  tav::forEachRatingChange(static_cast<std::uint32_t>(pair.record), pair.before, pair.after, f);
}

void forEachChange(const Edits& edits, const ChangeSink& f) {
  edits.forEach([&](const RecordPair& p) { forEachRatingChange(p, [&](const RatingChange& c) { f(c, p); }); });
}

std::vector<std::string> changeHeader(bool typed) {
  if (typed) return {"record", "name", "position", "rating", "old", "typed", "new"};
  return {"record", "name", "position", "rating", "old", "new"};
}

std::vector<std::string> changeCells(const RatingChange& c, const PlayerRecord* r, std::optional<int> typed) {
  ChangeFacts facts = changeFacts(c, r);
  std::vector<std::string> cells{std::to_string(c.record), std::move(facts.name), std::move(facts.position),
                                 std::move(facts.rating), std::to_string(c.oldValue)};
  // The typed value sits between old and new, matching the column order of changeHeader(true).
  if (typed) cells.push_back(std::to_string(*typed));
  cells.push_back(std::to_string(c.newValue));
  return cells;
}

void writeChangeFields(JsonWriter& json, const RatingChange& c, const PlayerRecord* r, std::optional<int> typed) {
  const ChangeFacts facts = changeFacts(c, r);
  json.key("record").value(static_cast<std::int64_t>(c.record));
  json.key("name").value(facts.name);
  json.key("position");
  // A record with no position text gets a JSON null rather than an empty string.
  if (facts.position.empty()) json.null();
  else json.value(facts.position);
  // The slot appears only in JSON; the table cells leave it out.
  json.key("slot").value(c.slot);
  json.key("rating").value(facts.rating);
  json.key("old").value(c.oldValue);
  if (typed) json.key("typed").value(*typed);
  json.key("new").value(c.newValue);
}

void writeChangeJson(JsonWriter& json, const RatingChange& c, const PlayerRecord* r, std::optional<int> typed) {
  json.beginObject();
  writeChangeFields(json, c, r, typed);
  json.endObject();
}

namespace {

std::optional<int> typedFor(const RatingChange& c, const RecordPair& p, bool typed) {
  if (!typed) return std::nullopt;
  // The value at the change's own slot, since typed holds one entry per rating.
  return p.typed[c.slot];
}

}  // namespace

void writeChangesJson(JsonWriter& json, const Edits& edits, bool typed) {
  json.beginArray();
  forEachChange(edits, [&](const RatingChange& c, const RecordPair& p) {
    // The record's facts come from its state before the change.
    writeChangeJson(json, c, &p.before, typedFor(c, p, typed));
  });
  json.endArray();
}

void printRatingChanges(std::ostream& out, const Edits& edits, bool dryRun, bool typed) {
  std::uint64_t count = 0;
  // A first pass counts the changes, so that an edit with none prints no table, only the closing
  // line.
  forEachChange(edits, [&](const RatingChange&, const RecordPair&) { ++count; });
  if (count > 0)
    printTable(out, changeHeader(typed), [&](const RowSink& row) {
      forEachChange(edits, [&](const RatingChange& c, const RecordPair& p) {
        row(changeCells(c, &p.before, typedFor(c, p, typed)));
      });
    });
  // For example, a count of 1 in a dry run prints "1 rating would change (dry run, nothing
  // written)".
  out << count << (count == 1 ? " rating " : " ratings ") << (dryRun ? "would change" : "changed")
      << (dryRun ? " (dry run, nothing written)\n" : "\n");
}

}  // namespace tav::cli
