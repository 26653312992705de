#pragma once
// The records that import and adjust change, kept for their report, and the report itself.

#include <functional>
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
};
// Hands f the change of every rating that differs between the two, in slot order.
void forEachRatingChange(const RecordPair& pair, const std::function<void(const RatingChange&)>& f);

// The records a command changes, in the order it came to them.
using Edits = Spool<RecordPair>;
// Hands f every rating change of the edits in order, with the record as it was.
using ChangeSink = std::function<void(const RatingChange&, const PlayerRecord&)>;
void forEachChange(const Edits& edits, const ChangeSink& f);

// One changed rating as every command shows it, beside its record (null when the league no
// longer holds it): the columns of a table or a CSV, and the members of a JSON object
// ("record", "name", "position", "slot", "rating", "old", "new"), also of the history's changes.
std::vector<std::string> changeHeader();
std::vector<std::string> changeCells(const RatingChange& change, const PlayerRecord* record);
void writeChangeFields(JsonWriter& json, const RatingChange& change, const PlayerRecord* record);
// The same as one JSON object.
void writeChangeJson(JsonWriter& json, const RatingChange& change, const PlayerRecord* record);

// The changes as a table and a closing count, worded for a dry run when nothing was written.
void printRatingChanges(std::ostream& out, const Edits& edits, bool dryRun);
// The changes as the array under "changes" of a JSON report.
void writeChangesJson(JsonWriter& json, const Edits& edits);

}  // namespace tav::cli
