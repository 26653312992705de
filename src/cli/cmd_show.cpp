// show: players found by name, record or position, with all their ratings.
#include <algorithm>
#include <optional>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/league.h"
#include "cli/names.h"
#include "cli/output.h"
#include "rankings/core/ranking.h"

namespace tav::cli {
namespace {

// Windows-1252 in capitals: the Latin-1 letters, and the few the code page puts at 0x80..0x9F.
char upperCodePage(char c) {
  const auto b = static_cast<unsigned char>(c);
  if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) return static_cast<char>(b - 0x20);
  switch (b) {
    case 0x9A: return '\x8A';  // š
    case 0x9C: return '\x8C';  // œ
    case 0x9E: return '\x8E';  // ž
    case 0xFF: return '\x9F';  // ÿ
    default: return c;
  }
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), upperCodePage);
  return text;
}

struct Filter {
  std::optional<std::string> name;  // in capitals, as bytes of the code page
  std::optional<std::uint64_t> record;
  std::optional<int> position;

  bool matches(const PlayerRecord& r, std::uint64_t index) const {
    return (!record || *record == index) && (!position || r.position() == *position) &&
           (!name || upper(PlayerLabel(r)).find(*name) != std::string::npos);
  }
};

std::string statusText(const PlayerRecord& r) {
  const int s = r.status();
  return std::to_string(s) + (s <= 2 ? " (On Team)" : s <= 4 ? " (Free Agent)" : " (no category)");
}

std::string playerName(const PlayerRecord& r) { return name1Utf8(r) + " " + name2Utf8(r); }

// A player as a few lines: who, then the twenty ratings four to a line.
void writeCard(std::ostream& out, const PlayerRecord& r, std::uint64_t index) {
  out << "record " << index << ": " << screenText(playerName(r)) << ", "
      << (positionOf(r) ? positionName(r) : "no position (byte " + std::to_string(r.position()) + ")") << ", number "
      << r.number() << ", status " << statusText(r) << ", " << (r.rankable() ? "rankable" : "not rankable") << '\n';
  std::size_t width = 0;
  for (int s = 0; s < kRatingCount; ++s) width = std::max(width, ratingNameOf(r, s).size());
  for (int s = 0; s < kRatingCount; ++s) {
    const std::string name = ratingNameOf(r, s), value = std::to_string(r.rating(s));
    out << (s % 4 == 0 ? "  " : "   ") << name << std::string(width - name.size() + 4 - value.size(), ' ') << value;
    if (s % 4 == 3) out << '\n';
  }
}

void writeJson(JsonWriter& json, const PlayerRecord& r, std::uint64_t index) {
  json.beginObject();
  json.key("record").value(static_cast<std::int64_t>(index));
  json.key("number").value(r.number());
  json.key("name").value(playerName(r));
  json.key("status").value(r.status());
  json.key("position");
  if (positionOf(r)) json.value(positionName(r));
  else json.null();
  json.key("rankable").value(r.rankable() != 0);
  json.key("ratings").beginObject();
  for (int s = 0; s < kRatingCount; ++s) json.key(ratingNameOf(r, s)).value(r.rating(s));
  json.endObject();
  json.endObject();
}

}  // namespace

Outcome runShow(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = formatOption(args, {"table", "csv", "json"});
  Filter filter;
  if (const auto text = args.value("name")) {
    const auto bytes = nameFromUtf8(*text);
    if (!bytes) usageError("option --name: \"" + *text + "\" holds a character that no name can hold (names are Windows-1252 text)");
    filter.name = upper(*bytes);
  }
  if (const auto text = args.value("position")) filter.position = resolvePosition(*text, "option --position");
  LeagueReader league(path);
  if (const auto text = args.value("record")) {
    if (league.recordCount() == 0) usageError(path + ": holds no records");
    filter.record = parseInteger(*text, 0, static_cast<long long>(league.recordCount()) - 1, "option --record");
  }

  PlayerRecord r;
  const auto forEachMatch = [&](const auto& f) {
    if (filter.record) {  // no need to read the whole league for one record
      if (!league.readAt(*filter.record, r)) fileError(path + ": " + kShortenedText);
      if (filter.matches(r, *filter.record)) f(r, *filter.record);
      return;
    }
    league.rewind();
    while (league.next(r))
      if (filter.matches(r, league.index() - 1)) f(r, league.index() - 1);
  };
  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("players").beginArray();
    forEachMatch([&](const PlayerRecord& p, std::uint64_t index) { writeJson(json, p, index); });
    json.endArray();
    json.endObject();
  } else if (format == "csv") {
    // Columns stand for every player listed: slots 16..19 by their names when all are of
    // one group of positions, otherwise as SLOT16..SLOT19.
    std::optional<int> shared;
    bool mixed = false;
    forEachMatch([&](const PlayerRecord& p, std::uint64_t) {
      const auto position = positionOf(p);
      if (!position || (shared && positionInfo(*shared).group != positionInfo(*position).group)) mixed = true;
      shared = position;
    });
    std::vector<std::string> header{"record", "number", "name", "status", "position", "rankable"};
    for (int s = 0; s < kRatingCount; ++s) header.push_back(ratingName(mixed ? std::nullopt : shared, s));
    writeCsvRow(out, header);
    forEachMatch([&](const PlayerRecord& p, std::uint64_t index) {
      std::vector<std::string> cells{std::to_string(index), std::to_string(p.number()), playerName(p),
                                     std::to_string(p.status()), positionName(p), p.rankable() ? "yes" : "no"};
      for (int s = 0; s < kRatingCount; ++s) cells.push_back(std::to_string(p.rating(s)));
      writeCsvRow(out, cells);
    });
  } else {
    std::uint64_t shown = 0;
    forEachMatch([&](const PlayerRecord& p, std::uint64_t index) {
      if (shown++ > 0) out << '\n';
      writeCard(out, p, index);
    });
    if (shown == 0) out << "no player matches\n";
  }
  return {};
}

}  // namespace tav::cli
