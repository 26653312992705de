// diff: what changed in the ratings between two copies of one league.
#include <algorithm>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/league.h"
#include "cli/output.h"

namespace tav::cli {
namespace {

struct Difference {
  std::size_t record;
  int slot;  // -1: bytes outside the ratings differ
  int oldValue;
  int newValue;
};

bool sameOutsideRatings(const PlayerRecord& a, const PlayerRecord& b) {
  const auto ratingsBegin = static_cast<std::ptrdiff_t>(kRatingOffset);
  const auto ratingsEnd = ratingsBegin + kRatingCount;
  return std::equal(a.bytes().begin(), a.bytes().begin() + ratingsBegin, b.bytes().begin()) &&
         std::equal(a.bytes().begin() + ratingsEnd, a.bytes().end(), b.bytes().begin() + ratingsEnd);
}

constexpr const char* kOutsideText = "bytes outside the ratings differ";

}  // namespace

void runDiff(const ParsedArgs& args, std::ostream& out) {
  const std::string format = formatOption(args, {"table", "csv", "json"});
  const League before = readLeague(args.operands[0]);
  const League after = readLeague(args.operands[1]);
  if (before.size != after.size)
    usageError(args.operands[0] + " and " + args.operands[1] + " differ in length (" + std::to_string(before.size) +
               " and " + std::to_string(after.size) + " bytes): not two copies of one league");

  std::vector<Difference> diffs;
  for (std::size_t i = 0; i < before.records.size(); ++i) {
    const PlayerRecord& a = before.records[i];
    const PlayerRecord& b = after.records[i];
    if (!sameOutsideRatings(a, b)) diffs.push_back({i, -1, 0, 0});
    for (int s = 0; s < kRatingCount; ++s)
      if (a.rating(s) != b.rating(s)) diffs.push_back({i, s, a.rating(s), b.rating(s)});
  }

  // No command writes them, so a difference there means the copies were changed elsewhere.
  const bool trailingDiffer = before.trailing != after.trailing;
  const std::string trailingText =
      "the " + std::to_string(before.trailing.size()) + " bytes after the last whole record differ";

  // Names and position as the old copy has them.
  auto cells = [&](const Difference& d) {
    const PlayerRecord& r = before.records[d.record];
    const bool outside = d.slot < 0;
    return std::vector<std::string>{std::to_string(d.record), name1Utf8(r), name2Utf8(r), positionName(r),
                                    outside ? kOutsideText : slotName(r, d.slot),
                                    outside ? "" : std::to_string(d.oldValue), outside ? "" : std::to_string(d.newValue)};
  };
  if (format == "csv") {
    writeCsvRow(out, {"record", "name1", "name2", "position", "rating", "old", "new"});
    for (const auto& d : diffs) writeCsvRow(out, cells(d));
    if (trailingDiffer) writeCsvRow(out, {"", "", "", "", trailingText, "", ""});
  } else if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("changes").beginArray();
    for (const auto& d : diffs) {
      if (d.slot < 0) continue;
      const PlayerRecord& r = before.records[d.record];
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
    }
    json.endArray();
    json.key("other_changes").beginArray();
    for (const auto& d : diffs)
      if (d.slot < 0) json.value(static_cast<std::int64_t>(d.record));
    json.endArray();
    json.key("trailing_bytes_differ").value(trailingDiffer);
    json.endObject();
  } else {
    Table table({"record", "name1", "name2", "position", "rating", "old", "new"});
    for (const auto& d : diffs) table.addRow(cells(d));
    if (!diffs.empty()) table.print(out);
    if (trailingDiffer) out << trailingText << '\n';
    if (diffs.empty() && !trailingDiffer) out << "no differences\n";
  }
}

}  // namespace tav::cli
