// stats: how one rating is spread over the players of a position.
#include <algorithm>
#include <optional>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/league.h"
#include "cli/names.h"
#include "cli/output.h"
#include "cli/rating_stats.h"
#include "cli/stats_chart.h"
#include "rankings/core/ranking.h"

namespace tav::cli {
namespace {

struct Category {
  std::string option;  // team, free, all
  std::string name;    // as output names it
};

struct PositionStats {
  int position;
  int slot;
  RatingStats stats;
};

// The rating's slot for each position it applies to, in code order.
std::vector<std::pair<int, int>> ratedPositions(const std::string& rating, std::optional<int> position) {
  if (position) return {{*position, resolveRating(rating, *position, "option --rating")}};
  // A slot number rates every position; a name the positions that have it.
  const bool number = !rating.empty() && rating.find_first_not_of("0123456789") == std::string::npos;
  std::vector<std::pair<int, int>> out;
  for (int code = 0; code < kPositionCount; ++code) {
    if (const auto slot = number ? std::optional<int>(resolveRating(rating, code, "option --rating")) : findRating(rating, code))
      out.push_back({code, *slot});
  }
  if (out.empty()) resolveRating(rating, std::nullopt, "option --rating");  // says why
  return out;
}

std::vector<PositionStats> gather(const std::string& path, const std::vector<std::pair<int, int>>& rated,
                                  const Category& category) {
  std::array<std::optional<int>, kPositionCount> slotOf{};
  for (const auto& [position, slot] : rated) slotOf[static_cast<std::size_t>(position)] = slot;
  std::array<ValueCounts, kPositionCount> counts{};
  LeagueReader league(path);
  PlayerRecord r;
  while (league.next(r)) {
    const auto position = positionOf(r);
    if (!position || !slotOf[static_cast<std::size_t>(*position)]) continue;
    // The players the Player Ratings dialog would rank, or every player of the position.
    if (category.option != "all" && !MatchesRanking(r, *position, category.option == "team" ? kOnTeam : kFreeAgent))
      continue;
    ++counts[static_cast<std::size_t>(*position)][r.rating(*slotOf[static_cast<std::size_t>(*position)])];
  }
  std::vector<PositionStats> out;
  for (const auto& [position, slot] : rated) out.push_back({position, slot, summarize(counts[static_cast<std::size_t>(position)])});
  return out;
}

std::string positionText(const PositionStats& p) { return std::string(positionInfo(p.position).name); }
std::string ratingText(const PositionStats& p) { return ratingName(p.position, p.slot); }

// The figures as cells: empty when no player was found.
std::vector<std::string> figureCells(const RatingStats& s) {
  if (s.count == 0) return {"0", "", "", "", "", "", ""};
  return {std::to_string(s.count), std::to_string(s.min), std::to_string(s.q1), std::to_string(s.median),
          std::to_string(s.q3),    std::to_string(s.max), decimalText(s.mean, 2)};
}

void writeJson(JsonWriter& json, const PositionStats& p, const Category& category) {
  const RatingStats& s = p.stats;
  json.beginObject();
  json.key("position").value(positionText(p));
  json.key("rating").value(ratingText(p));
  json.key("category").value(category.name);
  json.key("count").value(static_cast<std::int64_t>(s.count));
  for (const auto& [key, value] : {std::pair{"min", s.min}, {"q1", s.q1}, {"median", s.median}, {"q3", s.q3}, {"max", s.max}}) {
    json.key(key);
    if (s.count > 0) json.value(value);
    else json.null();
  }
  json.key("mean");
  if (s.count > 0) json.decimal(s.mean, 2);
  else json.null();
  json.key("histogram").beginArray();
  for (const Bucket& b : s.histogram) {
    json.beginObject();
    json.key("from").value(b.from);
    json.key("to").value(b.to);
    json.key("count").value(static_cast<std::int64_t>(b.count));
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

void writeHistogramText(std::ostream& out, const RatingStats& s) {
  constexpr std::uint64_t kLongestBar = 50;
  std::uint64_t most = 0;
  for (const Bucket& b : s.histogram) most = std::max(most, b.count);
  const std::size_t countWidth = std::to_string(most).size();
  for (const Bucket& b : s.histogram) {
    const std::string range = std::to_string(b.from) + "-" + std::to_string(b.to);
    const std::string count = std::to_string(b.count);
    // Every player shows while they fit; past that the longest bar is 50 and none that holds
    // anyone vanishes.
    const std::uint64_t bar = most <= kLongestBar ? b.count : (b.count * kLongestBar + most - 1) / most;
    std::string line = "  " + range + std::string(9 - range.size(), ' ') + std::string(countWidth - count.size(), ' ') +
                       count + "  " + std::string(bar, '#');
    while (line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace

Outcome runStats(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = formatOption(args, {"table", "csv", "json", "svg"});
  const std::string categoryOption = choiceOption(args, "category", {"team", "free", "all"});
  const Category category{categoryOption, categoryOption == "team" ? "On Team" : categoryOption == "free" ? "Free Agent" : "All players"};
  const bool byPosition = args.flag("by-position");
  const auto positionArg = args.value("position");
  if (byPosition == positionArg.has_value()) usageError("give either --position or --by-position");
  if (byPosition && format == "svg") usageError("--format svg draws one position: give --position instead of --by-position");
  const auto rated = positionArg ? ratedPositions(args.required("rating"), resolvePosition(*positionArg, "option --position"))
                                 : ratedPositions(args.required("rating"), std::nullopt);

  const std::vector<PositionStats> all = gather(path, rated, category);
  if (format == "json") {
    JsonWriter json(out);
    if (!byPosition) {
      writeJson(json, all.front(), category);
      return {};
    }
    json.beginObject();
    json.key("positions").beginArray();
    for (const auto& p : all) writeJson(json, p, category);
    json.endArray();
    json.endObject();
    return {};
  }
  if (format == "csv") {
    // One row a bucket, each with its position's figures, so that a spreadsheet can filter and pivot.
    writeCsvRow(out, {"position", "rating", "category", "count", "min", "q1", "median", "q3", "max", "mean", "bucket_from",
                      "bucket_to", "bucket_count"});
    for (const auto& p : all) {
      std::vector<std::string> head{positionText(p), ratingText(p), category.name};
      const auto figures = figureCells(p.stats);
      head.insert(head.end(), figures.begin(), figures.end());
      for (const Bucket& b : p.stats.histogram) {
        auto row = head;
        row.insert(row.end(), {std::to_string(b.from), std::to_string(b.to), std::to_string(b.count)});
        writeCsvRow(out, row);
      }
    }
    return {};
  }
  const std::string heading = byPosition ? "" : positionText(all.front()) + " by " + ratingText(all.front()) + ", " + category.name;
  if (format == "svg") {
    writeSvgChart(out, heading, all.front().stats);
    return {};
  }
  if (byPosition) {
    out << "By position, " << category.name << ":\n\n";
    printTable(out, {"position", "rating", "count", "min", "q1", "median", "q3", "max", "mean"}, [&](const RowSink& row) {
      for (const auto& p : all) {
        std::vector<std::string> cells{positionText(p), ratingText(p)};
        for (const auto& c : figureCells(p.stats)) cells.push_back(c.empty() ? "-" : c);
        row(cells);
      }
    });
    return {};
  }
  const RatingStats& s = all.front().stats;
  out << heading << ": " << s.count << (s.count == 1 ? " player" : " players") << '\n';
  if (s.count == 0) return {};
  out << "min " << s.min << ", q1 " << s.q1 << ", median " << s.median << ", q3 " << s.q3 << ", max " << s.max
      << ", mean " << decimalText(s.mean, 2) << "\n\n";
  writeHistogramText(out, s);
  return {};
}

}  // namespace tav::cli
