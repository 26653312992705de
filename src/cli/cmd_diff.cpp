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

bool runDiff(const ParsedArgs& args, std::ostream& out) {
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
    const bool outside = d.slot < 0;
    return std::vector<std::string>{std::to_string(d.record), name1Utf8(r), name2Utf8(r), positionName(r),
                                    outside ? kOutsideText : slotName(r, d.slot),
                                    outside ? "" : std::to_string(d.oldValue), outside ? "" : std::to_string(d.newValue)};
  };
  if (format == "csv") {
    writeCsvRow(out, {"record", "name1", "name2", "position", "rating", "old", "new"});
    forEachDifference([&](const RatingChange& d, const PlayerRecord& r) { writeCsvRow(out, cells(d, r)); });
    if (trailingDiffer) writeCsvRow(out, {"", "", "", "", trailingText, "", ""});
  } else if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("changes").beginArray();
    forEachDifference([&](const RatingChange& d, const PlayerRecord& r) {
      if (d.slot < 0) return;
      json.beginObject();
      json.key("record").value(static_cast<std::int64_t>(d.record));
      json.key("name1").value(name1Utf8(r));
      json.key("name2").value(name2Utf8(r));
      json.key("position").value(positionName(r));
      json.key("slot").value(d.slot);
      json.key("rating").value(slotName(r, d.slot));
      json.key("old").value(d.oldValue);
      json.key("new").value(d.newValue);
      json.endObject();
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
      printTable(out, {"record", "name1", "name2", "position", "rating", "old", "new"}, [&](const RowSink& row) {
        forEachDifference([&](const RatingChange& d, const PlayerRecord& r) { row(cells(d, r)); });
      });
    if (trailingDiffer) out << trailingText << '\n';
    if (pairs.size() == 0 && !trailingDiffer) out << "no differences\n";
  }
  return false;
}

}  // namespace tav::cli
