// info and export: looking at a league without changing it.
#include <array>
#include <functional>

#include "cli/commands.h"
#include "cli/output.h"
#include "playerfile/league.h"
#include "playerfile/player_facts.h"

namespace tav::cli {
namespace {

// What info says about one record beyond its position, or about one rating slot.
struct Problem {
  // The order of these kinds is the order of kKinds in writeProblemJson, which maps each kind to
  // its JSON name.
  enum Kind { Number, Position, Status, RatingsOutOfRange };
  Kind kind;
  std::uint64_t record = 0;  // not for RatingsOutOfRange
  std::int64_t value = 0;    // the number, position byte or status found; the count of ratings
  int slot = 0;              // RatingsOutOfRange
};
using ProblemSink = std::function<void(const Problem&)>;

// Finds up to three problems in one record, each passed to f. The number field may not be the
// index (record 7 numbered 8 gives Number with value 8). The position byte may not be a position
// code, or the status may be above 4.
void recordProblems(const PlayerRecord& r, std::uint64_t index, const ProblemSink& f) {
  if (r.number() != static_cast<long long>(index)) f({Problem::Number, index, r.number()});
  if (!isPositionCode(r.position())) f({Problem::Position, index, positionByte(r)});
  if (r.status() > 4) f({Problem::Status, index, r.status()});
}

std::string problemText(const Problem& p) {
  const std::string at = "record " + std::to_string(p.record) + ": ";
  const std::string value = std::to_string(p.value);
  switch (p.kind) {
    case Problem::Number: return at + "number field is " + value + ", not its index";
    case Problem::Position: return at + "position byte " + value + " is outside 0..16";
    case Problem::Status: return at + "status " + value + " is outside 0..4";
    case Problem::RatingsOutOfRange: break;
  }
  // A slot finding has no record prefix. For a slot counted 1, the text ends "1 rating outside
  // 20..99".
  return "slot " + std::to_string(p.slot) + " (" + ratingName(std::nullopt, p.slot) + "): " + value +
         (p.value == 1 ? " rating" : " ratings") + " outside 20..99";
}

// {"kind", "record", "details"}: the record is null for a finding about a slot.
void writeProblemJson(JsonWriter& json, const Problem& p) {
  // Indexed by Kind, so it must keep the enum's order.
  static constexpr const char* kKinds[] = {"number", "position", "status", "ratings_out_of_range"};
  json.beginObject();
  json.key("kind").value(kKinds[p.kind]);
  json.key("record");
  if (p.kind == Problem::RatingsOutOfRange) json.null();
  else json.value(static_cast<std::int64_t>(p.record));
  json.key("details").beginObject();
  switch (p.kind) {
    case Problem::Number: json.key("number").value(p.value); break;
    case Problem::Position: json.key("position").value(p.value); break;
    case Problem::Status: json.key("status").value(p.value); break;
    case Problem::RatingsOutOfRange:
      json.key("slot").value(p.slot);
      json.key("rating").value(ratingName(std::nullopt, p.slot));
      json.key("count").value(p.value);
      break;
  }
  json.endObject();
  json.endObject();
}

}  // namespace

Outcome runInfo(const ParsedArgs& args, std::ostream& out) {
  const std::string format = args.choice(kFormat);
  LeagueReader league(args.operands[0]);

  // The counts come before the problems of single records, which may be as many as the
  // records: a second pass lists those, and only when the first found any.
  std::array<std::uint64_t, kPositionCount> perPosition{};
  std::array<std::uint64_t, kRatingCount> outOfRange{};
  bool recordsWithProblems = false;
  PlayerRecord r;
  while (league.next(r)) {
    // A record with a stray position byte counts under no position.
    if (isPositionCode(r.position())) ++perPosition[static_cast<std::size_t>(r.position())];
    // The first pass only learns whether any record has a problem. The sink sets the flag, and
    // once it is set no more records are checked.
    if (!recordsWithProblems) recordProblems(r, league.index() - 1, [&](const Problem&) { recordsWithProblems = true; });
    // Each slot counts its ratings outside kRatingMin..kRatingMax over all records.
    for (int s = 0; s < kRatingCount; ++s)
      if (r.rating(s) < kRatingMin || r.rating(s) > kRatingMax) ++outOfRange[static_cast<std::size_t>(s)];
  }
  auto forEachProblem = [&](const ProblemSink& f) {
    if (recordsWithProblems) {
      // The first pass used up the reader, so it is rewound. Record findings come out in record
      // order, then one finding per slot with any rating out of range.
      league.rewind();
      while (league.next(r)) recordProblems(r, league.index() - 1, f);
    }
    // A slot with a count of 0 gives no finding.
    for (int s = 0; s < kRatingCount; ++s)
      if (auto n = outOfRange[static_cast<std::size_t>(s)])
        f({Problem::RatingsOutOfRange, 0, static_cast<std::int64_t>(n), s});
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
    forEachProblem([&](const Problem& p) { writeProblemJson(json, p); });
    json.endArray();
    json.endObject();
    return {};
  }
  out << "records:        " << league.recordCount() << '\n'
      << "trailing bytes: " << league.trailingSize() << "\n\n";
  printTable(out, {"position", "code", "players"}, [&](const RowSink& row) {
    for (int code = 0; code < kPositionCount; ++code)
      row({std::string(positionInfo(code).name), std::to_string(code),
           std::to_string(perPosition[static_cast<std::size_t>(code)])});
  });
  bool none = true;
  // The heading is printed once, before the first finding; with no findings, a single line says
  // so.
  forEachProblem([&](const Problem& p) {
    out << (none ? "\nproblems:\n" : "") << "  " << problemText(p) << '\n';
    none = false;
  });
  if (none) out << "\nproblems: none\n";
  return {};
}

// Eight fixed columns, then one per rating slot, named for no position in particular. Import takes
// the first kExportFixedColumns of these as fixed and needs entry 0, record, so reordering them
// changes what import accepts.
std::vector<std::string> exportHeader() {
  std::vector<std::string> header{"record", "number", "status", "name1", "name2", "rankable", "position", "position_name"};
  for (int s = 0; s < kRatingCount; ++s) header.push_back(ratingName(std::nullopt, s));
  return header;
}

// Must line up with exportHeader, cell for cell. Import compares each fixed cell of a CSV row with
// these, so changing how a cell is written here makes import refuse rows exported before.
std::vector<std::string> exportCells(const PlayerRecord& r, std::size_t index) {
  std::vector<std::string> cells{std::to_string(index),         std::to_string(r.number()),  std::to_string(r.status()),
                                 nameToUtf8(r.name1()),         nameToUtf8(r.name2()),       std::to_string(r.rankable()),
                                 std::to_string(positionByte(r)), positionName(r)};
  for (int s = 0; s < kRatingCount; ++s) cells.push_back(std::to_string(r.rating(s)));
  return cells;
}

Outcome runExport(const ParsedArgs& args, std::ostream& out) {
  const std::string format = args.choice(kFormat);
  LeagueReader league(args.operands[0]);
  PlayerRecord r;
  // The format choice allows only csv and json, so anything past this test is json.
  if (format == "csv") {
    writeCsvRow(out, exportHeader());
    while (league.next(r)) writeCsvRow(out, exportCells(r, league.index() - 1));
    return {};
  }
  JsonWriter json(out);
  json.beginArray();
  while (league.next(r)) {
    json.beginObject();
    // index() - 1 is the record just read, counted from 0.
    writePlayerFields(json, playerFacts(r, league.index() - 1));
    json.endObject();
  }
  json.endArray();
  return {};
}

void writePlayerFields(JsonWriter& json, const PlayerFacts& p) {
  json.key("record").value(static_cast<std::int64_t>(p.record));
  json.key("number").value(p.number);
  json.key("name1").value(p.name1);
  json.key("name2").value(p.name2);
  json.key("name").value(p.name);
  json.key("position");
  // The position is null when the facts carry no position name, and the category is null when
  // there is none.
  if (p.positionName.empty()) json.null();
  else json.value(p.positionName);
  json.key("position_code").value(p.positionCode);
  json.key("status").value(p.status);
  json.key("category");
  if (p.category) json.value(categoryName(*p.category));
  else json.null();
  json.key("rankable").value(p.rankable);
  // Slots 16..19 by the names the position's group gives them.
  json.key("ratings").beginObject();
  // One key per rating the facts carry, in their order, named as the player's position names them.
  for (const auto& rating : p.ratings) json.key(rating.name).value(rating.value);
  json.endObject();
}

const Command& infoCommand() {
  // Built once, on first use.
  static const Command command{
      {"info",
       "the league at a glance, and what to know before editing it",
       "The league at a glance: records, trailing bytes, players per position, and what to know before\n"
       "editing (numbers that differ from the index, stray positions and statuses, ratings outside\n"
       "20..99 by slot). JSON gives each problem as {\"kind\", \"record\", \"details\"}.",
       {kLeagueOperand},
       {formatOption({"table", "json"}), outputOption()},
       notes({kNamingNote, kReadingExit})},
      runInfo};
  return command;
}

const Command& exportCommand() {
  // Built once, on first use.
  static const Command command{
      {"export",
       "every record as CSV or JSON",
       "Every record: index, number, status, names, rankable, position code and name, and the twenty\n"
       "ratings. The CSV columns stand for every position, so slots 16..19 are SLOT16..SLOT19. JSON\n"
       "gives each player in the shape that show and rank give him, the ratings named by his position.",
       {kLeagueOperand},
       {formatOption({"csv", "json"}), outputOption()},
       notes({kNamingNote, kReadingExit})},
      runExport};
  return command;
}

}  // namespace tav::cli
