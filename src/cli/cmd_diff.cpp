// diff: what changed in the ratings between two copies of one league.
#include <algorithm>
#include <functional>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/league.h"
#include "cli/output.h"
#include "cli/rating_changes.h"
#include "cli/spool.h"

namespace tav::cli {
namespace {

bool sameOutsideRatings(const PlayerRecord& a, const PlayerRecord& b) {
  const auto ratingsBegin = static_cast<std::ptrdiff_t>(kRatingOffset);
  const auto ratingsEnd = ratingsBegin + kRatingCount;
  return std::equal(a.bytes().begin(), a.bytes().begin() + ratingsBegin, b.bytes().begin()) &&
         std::equal(a.bytes().begin() + ratingsEnd, a.bytes().end(), b.bytes().begin() + ratingsEnd);
}

constexpr const char* kOutsideText = "bytes outside the ratings differ";

}  // namespace

Outcome runDiff(const ParsedArgs& args, std::ostream& out) {
  const std::string format = formatOption(args, {"table", "csv", "json"});
  LeagueReader before(args.operands[0]);
  LeagueReader after(args.operands[1]);
  if (before.size() != after.size())
    usageError(args.operands[0] + " and " + args.operands[1] + " differ in length (" + std::to_string(before.size()) +
               " and " + std::to_string(after.size()) + " bytes): not two copies of one league");

  Spool<RecordPair> pairs;  // the records that differ
  PlayerRecord a, b;
  while (before.next(a) && after.next(b))
    if (a != b) pairs.push({static_cast<std::size_t>(before.index() - 1), a, b});
  // Slot -1: bytes outside the ratings differ. Names and position as the old copy has them.
  const auto forEachDifference = [&](const ChangeSink& f) {
    pairs.forEach([&](const RecordPair& p) {
      if (!sameOutsideRatings(p.before, p.after)) f({p.record, -1, 0, 0}, p.before);
      forEachRatingChange(p, [&](const RatingChange& c) { f(c, p.before); });
    });
  };

  // No command writes them, so a difference there means the copies were changed elsewhere.
  const bool trailingDiffer = before.trailing() != after.trailing();
  const std::string trailingText =
      "the " + std::to_string(before.trailingSize()) + " bytes after the last whole record differ";

  auto cells = [&](const RatingChange& d, const PlayerRecord& r) {
    if (d.slot >= 0) return changeCells(d, &r);
    auto row = changeCells(RatingChange{d.record, 0, 0, 0}, &r);
    row[3] = kOutsideText;
    row[4] = row[5] = "";
    return row;
  };
  if (format == "csv") {
    writeCsvRow(out, changeHeader());
    forEachDifference([&](const RatingChange& d, const PlayerRecord& r) { writeCsvRow(out, cells(d, r)); });
    if (trailingDiffer) writeCsvRow(out, {"", "", "", trailingText, "", ""});
  } else if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("changes").beginArray();
    forEachDifference([&](const RatingChange& d, const PlayerRecord& r) {
      if (d.slot >= 0) writeChangeJson(json, d, &r);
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
    if (pairs.size() > 0)
      printTable(out, changeHeader(), [&](const RowSink& row) {
        forEachDifference([&](const RatingChange& d, const PlayerRecord& r) { row(cells(d, r)); });
      });
    if (trailingDiffer) out << trailingText << '\n';
    if (pairs.size() == 0 && !trailingDiffer) out << "no differences\n";
  }
  // As diff(1) says it: 0 the same, 1 different.
  return {false, pairs.size() > 0 || trailingDiffer ? 1 : kExitOk};
}

}  // namespace tav::cli
