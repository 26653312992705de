// info and export: looking at a league without changing it.
#include <array>
#include <functional>

#include "cli/commands.h"
#include "cli/league.h"
#include "cli/output.h"

namespace tav::cli {
namespace {

using TextSink = std::function<void(const std::string&)>;

// What info says about one record beyond its position.
void recordProblems(const PlayerRecord& r, std::uint64_t index, const TextSink& f) {
  auto at = [&] { return "record " + std::to_string(index) + ": "; };
  if (r.number() != static_cast<long long>(index))
    f(at() + "number field is " + std::to_string(r.number()) + ", not its index");
  if (!isPositionCode(r.position())) f(at() + "position byte " + std::to_string(r.position()) + " is outside 0..16");
  if (r.status() > 4) f(at() + "status " + std::to_string(r.status()) + " is outside 0..4");
}

}  // namespace

bool runInfo(const ParsedArgs& args, std::ostream& out) {
  const std::string format = formatOption(args, {"table", "json"});
  LeagueReader league(args.operands[0]);

  // The counts come before the problems of single records, which may be as many as the
  // records: a second pass lists those, and only when the first found any.
  std::array<std::uint64_t, kPositionCount> perPosition{};
  std::array<std::uint64_t, kRatingCount> outOfRange{};
  bool recordsWithProblems = false;
  PlayerRecord r;
  while (league.next(r)) {
    if (isPositionCode(r.position())) ++perPosition[static_cast<std::size_t>(r.position())];
    if (!recordsWithProblems) recordProblems(r, league.index() - 1, [&](const std::string&) { recordsWithProblems = true; });
    for (int s = 0; s < kRatingCount; ++s)
      if (r.rating(s) < kRatingMin || r.rating(s) > kRatingMax) ++outOfRange[static_cast<std::size_t>(s)];
  }
  auto forEachProblem = [&](const TextSink& f) {
    if (recordsWithProblems) {
      league.rewind();
      while (league.next(r)) recordProblems(r, league.index() - 1, f);
    }
    for (int s = 0; s < kRatingCount; ++s)
      if (auto n = outOfRange[static_cast<std::size_t>(s)])
        f("slot " + std::to_string(s) + " (" + exportSlotName(s) + "): " + std::to_string(n) +
          (n == 1 ? " rating" : " ratings") + " outside 20..99");
  };

  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("records").value(static_cast<std::int64_t>(league.recordCount()));
    json.key("trailing_bytes").value(static_cast<std::int64_t>(league.trailingSize()));
    json.key("positions").beginObject();
    for (int code = 0; code < kPositionCount; ++code)
      json.key(positionInfo(code).name).value(static_cast<std::int64_t>(perPosition[static_cast<std::size_t>(code)]));
    json.endObject();
    json.key("problems").beginArray();
    forEachProblem([&](const std::string& p) { json.value(p); });
    json.endArray();
    json.endObject();
    return false;
  }
  out << "records:        " << league.recordCount() << '\n'
      << "trailing bytes: " << league.trailingSize() << "\n\n";
  printTable(out, {"position", "code", "players"}, [&](const RowSink& row) {
    for (int code = 0; code < kPositionCount; ++code)
      row({std::string(positionInfo(code).name), std::to_string(code),
           std::to_string(perPosition[static_cast<std::size_t>(code)])});
  });
  bool none = true;
  forEachProblem([&](const std::string& p) {
    out << (none ? "\nproblems:\n" : "") << "  " << p << '\n';
    none = false;
  });
  if (none) out << "\nproblems: none\n";
  return false;
}

std::vector<std::string> exportHeader() {
  std::vector<std::string> header{"record", "number", "status", "name1", "name2", "rankable", "position", "position_name"};
  for (int s = 0; s < kRatingCount; ++s) header.push_back(exportSlotName(s));
  return header;
}

std::vector<std::string> exportCells(const PlayerRecord& r, std::size_t index) {
  std::vector<std::string> cells{std::to_string(index),       std::to_string(r.number()),   std::to_string(r.status()),
                                 name1Utf8(r),                name2Utf8(r),                 std::to_string(r.rankable()),
                                 std::to_string(r.position()), positionName(r)};
  for (int s = 0; s < kRatingCount; ++s) cells.push_back(std::to_string(r.rating(s)));
  return cells;
}

bool runExport(const ParsedArgs& args, std::ostream& out) {
  const std::string format = formatOption(args, {"csv", "json"});
  LeagueReader league(args.operands[0]);
  PlayerRecord r;
  if (format == "csv") {
    writeCsvRow(out, exportHeader());
    while (league.next(r)) writeCsvRow(out, exportCells(r, league.index() - 1));
    return false;
  }
  JsonWriter json(out);
  json.beginArray();
  while (league.next(r)) {
    json.beginObject();
    json.key("record").value(static_cast<std::int64_t>(league.index() - 1));
    json.key("number").value(r.number());
    json.key("status").value(r.status());
    json.key("name1").value(name1Utf8(r));
    json.key("name2").value(name2Utf8(r));
    json.key("rankable").value(r.rankable());
    json.key("position").value(r.position());
    json.key("position_name").value(positionName(r));
    // Slots 16..19 by the names the position's group gives them.
    json.key("ratings").beginObject();
    for (int s = 0; s < kRatingCount; ++s) json.key(slotName(r, s)).value(r.rating(s));
    json.endObject();
    json.endObject();
  }
  json.endArray();
  return false;
}

}  // namespace tav::cli
