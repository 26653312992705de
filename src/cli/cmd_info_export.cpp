// info and export: looking at a league without changing it.
#include <array>

#include "cli/commands.h"
#include "cli/league.h"
#include "cli/output.h"

namespace tav::cli {

void runInfo(const ParsedArgs& args, std::ostream& out) {
  const std::string format = formatOption(args, {"table", "json"});
  const League league = readLeague(args.operands[0]);

  std::array<std::size_t, kPositionCount> perPosition{};
  std::array<std::size_t, kRatingCount> outOfRange{};
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < league.records.size(); ++i) {
    const PlayerRecord& r = league.records[i];
    const std::string at = "record " + std::to_string(i) + ": ";
    if (r.number() != static_cast<long long>(i))
      problems.push_back(at + "number field is " + std::to_string(r.number()) + ", not its index");
    if (isPositionCode(r.position()))
      ++perPosition[static_cast<std::size_t>(r.position())];
    else
      problems.push_back(at + "position byte " + std::to_string(r.position()) + " is outside 0..16");
    if (r.status() > 4) problems.push_back(at + "status " + std::to_string(r.status()) + " is outside 0..4");
    for (int s = 0; s < kRatingCount; ++s)
      if (r.rating(s) < kRatingMin || r.rating(s) > kRatingMax) ++outOfRange[static_cast<std::size_t>(s)];
  }
  for (int s = 0; s < kRatingCount; ++s)
    if (auto n = outOfRange[static_cast<std::size_t>(s)])
      problems.push_back("slot " + std::to_string(s) + " (" + exportSlotName(s) + "): " + std::to_string(n) +
                         (n == 1 ? " rating" : " ratings") + " outside 20..99");

  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("records").value(static_cast<std::int64_t>(league.records.size()));
    json.key("trailing_bytes").value(static_cast<std::int64_t>(league.trailing.size()));
    json.key("positions").beginObject();
    for (int code = 0; code < kPositionCount; ++code)
      json.key(positionInfo(code).name).value(static_cast<std::int64_t>(perPosition[static_cast<std::size_t>(code)]));
    json.endObject();
    json.key("problems").beginArray();
    for (const auto& p : problems) json.value(p);
    json.endArray();
    json.endObject();
    return;
  }
  out << "records:        " << league.records.size() << '\n'
      << "trailing bytes: " << league.trailing.size() << "\n\n";
  Table table({"position", "code", "players"});
  for (int code = 0; code < kPositionCount; ++code)
    table.addRow({std::string(positionInfo(code).name), std::to_string(code),
                  std::to_string(perPosition[static_cast<std::size_t>(code)])});
  table.print(out);
  out << '\n' << (problems.empty() ? "problems: none\n" : "problems:\n");
  for (const auto& p : problems) out << "  " << p << '\n';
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

void runExport(const ParsedArgs& args, std::ostream& out) {
  const std::string format = formatOption(args, {"csv", "json"});
  const League league = readLeague(args.operands[0]);
  if (format == "csv") {
    writeCsvRow(out, exportHeader());
    for (std::size_t i = 0; i < league.records.size(); ++i) writeCsvRow(out, exportCells(league.records[i], i));
    return;
  }
  JsonWriter json(out);
  json.beginArray();
  for (std::size_t i = 0; i < league.records.size(); ++i) {
    const PlayerRecord& r = league.records[i];
    json.beginObject();
    json.key("record").value(static_cast<std::int64_t>(i));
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
}

}  // namespace tav::cli
