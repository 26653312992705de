#pragma once
// The records that import and adjust change, kept for their report, and the report itself.

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/output.h"
#include "cli/spool.h"
#include "playerfile/player_file.h"
#include "playerfile/rating_change.h"

namespace tav::cli {

// One record as it was and as it is now, e.g. before and after the adjustment pass.
struct RecordPair {
  std::size_t record;
  PlayerRecord before;
  PlayerRecord after;
  std::array<std::uint8_t, kRatingCount> typed{};  // import: each rating as the CSV gave it, before it was held
};
// Hands f the change of every rating that differs between the two, in slot order.
void forEachRatingChange(const RecordPair& pair, const std::function<void(const RatingChange&)>& f);

// The records a command changes, in the order it came to them.
using Edits = Spool<RecordPair>;
// Hands f every rating change of the edits in order, with its record.
using ChangeSink = std::function<void(const RatingChange&, const RecordPair&)>;
void forEachChange(const Edits& edits, const ChangeSink& f);

// One changed rating as every command shows it, beside its record (null when the league no
// longer holds it): the columns of a table or a CSV, and the members of a JSON object
// ("record", "name", "position", "slot", "rating", "old", "new"), also of the history's changes.
// A value typed (set, import) stands before the new one, which 20..99 may have held it to:
// "typed" in JSON, a column of its own.
std::vector<std::string> changeHeader(bool typed = false);
std::vector<std::string> changeCells(const RatingChange& change, const PlayerRecord* record,
                                     std::optional<int> typed = std::nullopt);
void writeChangeFields(JsonWriter& json, const RatingChange& change, const PlayerRecord* record,
                       std::optional<int> typed = std::nullopt);
// The same as one JSON object.
void writeChangeJson(JsonWriter& json, const RatingChange& change, const PlayerRecord* record,
                     std::optional<int> typed = std::nullopt);

// The changes as a table and a closing count, worded for a dry run when nothing was written;
// with `typed`, the values typed for them too (RecordPair::typed).
void printRatingChanges(std::ostream& out, const Edits& edits, bool dryRun, bool typed = false);
// The changes as the array under "changes" of a JSON report.
void writeChangesJson(JsonWriter& json, const Edits& edits, bool typed = false);

}  // namespace tav::cli
