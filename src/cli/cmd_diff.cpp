// diff: what changed in the ratings between two copies of one league.
#include <algorithm>
#include <functional>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "playerfile/league.h"
#include "cli/rating_changes.h"
#include "cli/spool.h"

namespace tav::cli {
namespace {

// Compares every byte of the two records except the rating block, which starts at kRatingOffset
// and spans kRatingCount bytes, one byte per rating. It is true when the records differ in their
// ratings only, or not at all. The tail of b is read over the same span as a's, so both records
// must be of one length.
bool sameOutsideRatings(const PlayerRecord& a, const PlayerRecord& b) {
  const auto ratingsBegin = static_cast<std::ptrdiff_t>(kRatingOffset);
  const auto ratingsEnd = ratingsBegin + kRatingCount;
  return std::equal(a.bytes().begin(), a.bytes().begin() + ratingsBegin, b.bytes().begin()) &&
         std::equal(a.bytes().begin() + ratingsEnd, a.bytes().end(), b.bytes().begin() + ratingsEnd);
}

// Stands in the rating column of a row whose record differs outside its ratings; that row's old
// and new cells stay empty.
constexpr const char* kOutsideText = "bytes outside the ratings differ";

}  // namespace

// The copies are read in step, record by record. Lengths are compared first, since files of
// different sizes cannot be copies of one league; usageError gives status 2, the trouble status of
// diff(1).
Outcome runDiff(const ParsedArgs& args, std::ostream& out) {
  const std::string format = args.choice(kFormat);
  LeagueReader before(args.operands[0]);
  LeagueReader after(args.operands[1]);
  if (before.size() != after.size())
    usageError(args.operands[0] + " and " + args.operands[1] + " differ in length (" + std::to_string(before.size()) +
               " and " + std::to_string(after.size()) + " bytes): not two copies of one league");

  // Kept so that the differing pairs can be walked more than once; JSON walks them again for
  // other_changes.
  Spool<RecordPair> pairs;  // the records that differ
  PlayerRecord a, b;
  // With equal lengths both readers run out together. index() - 1 is the record just read, counted
  // from 0.
  while (before.next(a) && after.next(b))
    if (a != b) pairs.push({static_cast<std::size_t>(before.index() - 1), a, b});
  // Each differing rating, and before them a null change when bytes outside the ratings
  // differ. Names and position as the old copy has them.
  using DifferenceSink = std::function<void(const RecordPair&, const RatingChange*)>;
  // For each pair, f gets one call with a null change when bytes outside the ratings differ, then
  // one call per changed rating. A record that differs only outside its ratings gets the null call
  // alone.
  const auto forEachDifference = [&](const DifferenceSink& f) {
    pairs.forEach([&](const RecordPair& p) {
      if (!sameOutsideRatings(p.before, p.after)) f(p, nullptr);
      forEachRatingChange(p, [&](const RatingChange& c) { f(p, &c); });
    });
  };

  // No command writes them, so a difference there means the copies were changed elsewhere.
  const bool trailingDiffer = before.trailing() != after.trailing();
  const std::string trailingText =
      "the " + std::to_string(before.trailingSize()) + " bytes after the last whole record differ";

  // A null change becomes a row built from a zero change for the record, so record, name and
  // position come from the old copy. Its rating cell then takes kOutsideText, and its old and new
  // cells are emptied.
  auto cells = [&](const RecordPair& p, const RatingChange* c) {
    if (c) return changeCells(*c, &p.before);
    auto row = changeCells(RatingChange{static_cast<std::uint32_t>(p.record), 0, 0, 0}, &p.before);
    row[3] = kOutsideText;
    row[4] = row[5] = "";
    return row;
  };
  if (format == "csv") {
    writeCsvRow(out, changeHeader());
    forEachDifference([&](const RecordPair& p, const RatingChange* c) { writeCsvRow(out, cells(p, c)); });
    if (trailingDiffer) writeCsvRow(out, {"", "", "", trailingText, "", ""});
  } else if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("changes").beginArray();
    // The null calls are dropped here; records that differ outside their ratings are listed by
    // number under other_changes instead.
    forEachDifference([&](const RecordPair& p, const RatingChange* c) {
      if (c) writeChangeJson(json, *c, &p.before);
    });
    json.endArray();
    json.key("other_changes").beginArray();
    pairs.forEach([&](const RecordPair& p) {
      if (!sameOutsideRatings(p.before, p.after)) json.value(static_cast<std::int64_t>(p.record));
    });
    json.endArray();
    json.key("trailing_bytes_differ").value(trailingDiffer);
    json.endObject();
  } else {
    // No table when no record differs, so a difference only in the trailing bytes prints just its
    // line.
    if (pairs.size() > 0)
      printTable(out, changeHeader(), [&](const RowSink& row) {
        forEachDifference([&](const RecordPair& p, const RatingChange* c) { row(cells(p, c)); });
      });
    if (trailingDiffer) out << trailingText << '\n';
    if (pairs.size() == 0 && !trailingDiffer) out << "no differences\n";
  }
  // As diff(1) says it: 0 the same, 1 different.
  return {false, pairs.size() > 0 || trailingDiffer ? 1 : kExitOk};
}

const Command& diffCommand() {
  static const Command command{
      {"diff",
       "the rating changes between two copies of a league",
       "The rating changes between two copies of a league of the same length, the records whose other\n"
       "bytes differ, and whether the bytes after the last whole record differ.",
       {{"OLD", "the league as it was", ValueKind::League}, {"NEW", "the league as it is", ValueKind::League}},
       {formatOption({"table", "csv", "json"}), outputOption()},
       notes({kNamingNote,
              "Exit status, as diff(1) gives it: 0 the leagues are the same; 1 they differ; 2 trouble (a file\n"
              "that cannot be read, leagues of different lengths, bad usage).\n"})},
      runDiff, kExitUsage};
  return command;
}

}  // namespace tav::cli
