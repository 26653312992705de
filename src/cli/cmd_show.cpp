// show: players found by name, record or position, with all their ratings.
#include <algorithm>
#include <optional>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "playerfile/league.h"
#include "playerfile/name_search.h"
#include "playerfile/player_facts.h"

namespace tav::cli {
namespace {

// A criterion that is not set lets every player through, and all criteria that are set must hold
// together. This is how giving --name, --record and --position together narrows the list.
struct Filter {
  std::optional<NameSearch> name;
  std::optional<std::uint64_t> record;
  std::optional<int> position;

  bool matches(const PlayerRecord& r, std::uint64_t index) const {
    // Each criterion is tested only when it is set; an empty optional counts as a match.
    return (!record || *record == index) && (!position || r.position() == *position) && (!name || name->matches(r));
  }
};

// A player as a few lines: who, then the twenty ratings four to a line.
void writeCard(std::ostream& out, const PlayerFacts& p) {
  // When a position code has no name, its raw byte is shown in its place.
  out << "record " << p.record << ": " << screenText(p.name) << ", "
      << (p.positionName.empty() ? "no position (byte " + std::to_string(p.positionCode) + ")" : p.positionName)
      << ", number " << p.number << ", status " << statusText(p.status) << ", " << (p.rankable ? "rankable" : "not rankable")
      << '\n';
  // The width of the longest rating name is used so that every column of values lines up.
  std::size_t width = 0;
  for (const auto& rating : p.ratings) width = std::max(width, rating.name.size());
  for (int s = 0; s < kRatingCount; ++s) {
    const auto& rating = p.ratings[static_cast<std::size_t>(s)];
    const std::string value = std::to_string(rating.value);
    // The padding puts each value flush right at column width+4 of its cell. For example, with
    // width 10, the name "Speed" and the value 87, the cell holds 5 + 7 spaces + 2 = 14
    // characters.
    out << (s % 4 == 0 ? "  " : "   ") << rating.name << std::string(width - rating.name.size() + 4 - value.size(), ' ')
        << value;
    // The line ends after the fourth, eighth and each later fourth rating.
    if (s % 4 == 3) out << '\n';
  }
}

}  // namespace

Outcome runShow(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = args.choice(kFormat);
  Filter filter;
  // A name that cannot be converted from UTF-8 leaves the optional empty, and this is reported as
  // a usage error.
  if (const auto text = args.value(kName)) {
    filter.name = NameSearch::fromUtf8(*text);
    if (!filter.name)
      usageError(optionLabel(kName) + ": \"" + *text +
                 "\" holds a character that no name can hold (names are Windows-1252 text)");
  }
  // The position is resolved before the league is opened, so a bad position is reported first.
  if (const auto text = args.value(kPosition)) filter.position = resolvePosition(*text, optionLabel(kPosition));
  LeagueReader league(path);
  if (const auto text = args.value(kRecord)) {
    // An empty league is refused, because the range 0..recordCount()-1 would be empty.
    if (league.recordCount() == 0) usageError(path + ": holds no records");
    filter.record = parseInteger(*text, 0, static_cast<long long>(league.recordCount()) - 1, optionLabel(kRecord));
  }

  PlayerRecord r;
  // The count is reset at the start of each pass. CSV makes two passes, so the final status
  // depends only on the last one.
  std::uint64_t shown = 0;  // in the last pass
  // The per-match callback is applied to every matching record. The record is read into the shared
  // r, and shown is counted before the callback runs.
  const auto forEachMatch = [&](const auto& f) {
    shown = 0;
    const auto match = [&](std::uint64_t index) {
      if (!filter.matches(r, index)) return;
      ++shown;
      f(r, index);
    };
    // Even when a single record is read, it still goes through the filter, so --position or --name
    // can still reject it.
    if (filter.record) {  // no need to read the whole league for one record
      if (!league.readAt(*filter.record, r)) fileError(path + ": " + kShortenedText);
      match(*filter.record);
      return;
    }
    league.rewind();
    while (league.next(r)) match(league.index() - 1);
  };
  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("players").beginArray();
    forEachMatch([&](const PlayerRecord& p, std::uint64_t index) {
      json.beginObject();
      writePlayerFields(json, playerFacts(p, index));
      json.endObject();
    });
    json.endArray();
    json.endObject();
  } else if (format == "csv") {
    // Columns stand for every player listed: slots 16..19 by their names when all are of
    // one group of positions, otherwise as SLOT16..SLOT19.
    std::optional<int> shared;
    // The first pass only works out the header. A player with no position, or any two players from
    // different groups of positions, makes the list mixed. When nothing matches, shared stays
    // empty and the generic names are used.
    bool mixed = false;
    forEachMatch([&](const PlayerRecord& p, std::uint64_t) {
      const auto position = positionOf(p);
      if (!position || (shared && positionInfo(*shared).group != positionInfo(*position).group)) mixed = true;
      shared = position;
    });
    std::vector<std::string> header{"record", "number", "name", "status", "position", "rankable"};
    // The rating names come from the shared position when the list is not mixed, and from no
    // position otherwise.
    for (int s = 0; s < kRatingCount; ++s) header.push_back(ratingName(mixed ? std::nullopt : shared, s));
    writeCsvRow(out, header);
    // The second pass reads the league again to write the rows, in the same order as the first.
    forEachMatch([&](const PlayerRecord& record, std::uint64_t index) {
      const PlayerFacts p = playerFacts(record, index);
      std::vector<std::string> cells{std::to_string(index), std::to_string(p.number), p.name,
                                     std::to_string(p.status), p.positionName, p.rankable ? "yes" : "no"};
      for (const auto& rating : p.ratings) cells.push_back(std::to_string(rating.value));
      writeCsvRow(out, cells);
    });
  } else {
    forEachMatch([&](const PlayerRecord& p, std::uint64_t index) {
      // Because shown is already counted for this player, every card except the first is preceded
      // by a blank line.
      if (shown > 1) out << '\n';
      writeCard(out, playerFacts(p, index));
    });
  }
  // As grep: finding nothing is no failure, but a script asks for it by the status.
  if (shown == 0) return {.status = 1, .message = path + ": no player matches"};
  return {};
}

const Command& showCommand() {
  // The command is built once, on the first call.
  static const Command command{
      {"show",
       "players by name, record or position, with all twenty ratings",
       "The players whose name contains TEXT (in any case; a plain letter also finds its accented\n"
       "forms: munoz finds MUÑOZ), the player of record I, or the players of position P; given\n"
       "together, a player must meet them all; none given, every player. Each with number, status,\n"
       "position, whether Player Ratings can rank him, and the twenty ratings under the names of his\n"
       "position.",
       {kLeagueOperand},
       {{kName, "players whose name contains TEXT"},
        {kRecord, "the player of record I (0 is the first)"},
        {kPosition, "players of position P"},
        formatOption({"table", "csv", "json"}),
        outputOption()},
       notes({kPositionNote, kNamingNote,
              "Exit status: 0 a player found; 1 none found (as grep), or a file cannot be opened, read or\n"
              "written; 2 bad usage or input.\n"})},
      runShow};
  return command;
}

}  // namespace tav::cli
