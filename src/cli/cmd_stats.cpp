// stats: how one rating is spread over the players of a position.
#include <algorithm>
#include <optional>

#include "adjust/core/rating_lookup.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "common/decimal_text.h"
#include "common/name_match.h"
#include "playerfile/league.h"
#include "playerfile/player_facts.h"
#include "rankings/core/statistics.h"
#include "rankings/core/stats_chart.h"

namespace tav::cli {
namespace {

// The rating's slot for each position it applies to, in code order.
std::vector<RatedPosition> ratedPositions(const std::string& rating, std::optional<int> position) {
  // With a position given there is exactly one entry, and resolveRating rejects a rating that the
  // position does not have.
  if (position) return {{*position, resolveRating(rating, *position, optionLabel(kRating))}};
  // A slot number rates every position; a name the positions that have it.
  const bool number = lookUpCode(rating, kRatingCount - 1).has_value();
  std::vector<RatedPosition> out;
  for (int code = 0; code < kPositionCount; ++code) {
    // A slot number resolves for every position code. A name keeps only the positions where
    // findRating finds it.
    if (const auto slot = number ? std::optional<int>(resolveRating(rating, code, optionLabel(kRating))) : findRating(rating, code))
      out.push_back({code, *slot});
  }
  // This call is made only to report the error, and its result is discarded.
  if (out.empty()) resolveRating(rating, std::nullopt, optionLabel(kRating));  // says why
  return out;
}

std::string positionText(const PositionStats& p) { return std::string(positionInfo(p.position).name); }
std::string ratingText(const PositionStats& p) { return ratingName(p.position, p.slot); }

// Writes one position's figures as an object. The five order statistics and the mean become null
// when count is 0, but the histogram array is always written.
void writeJson(JsonWriter& json, const PositionStats& p, const std::string& category) {
  const RatingStats& s = p.stats;
  json.beginObject();
  json.key("position").value(positionText(p));
  json.key("rating").value(ratingText(p));
  json.key("category").value(category);
  json.key("count").value(static_cast<std::int64_t>(s.count));
  // Each of the five figures is written under its own key, from the list of pairs given here.
  for (const auto& [key, value] : {std::pair{"min", s.min}, {"q1", s.q1}, {"median", s.median}, {"q3", s.q3}, {"max", s.max}}) {
    json.key(key);
    if (s.count > 0) json.value(value);
    else json.null();
  }
  json.key("mean");
  // The mean is written with two decimals.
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
  // The largest bucket count sets the scale of the bars and the width of the count column.
  for (const Bucket& b : s.histogram) most = std::max(most, b.count);
  const std::size_t countWidth = std::to_string(most).size();
  for (const Bucket& b : s.histogram) {
    const std::string range = std::to_string(b.from) + "-" + std::to_string(b.to);
    const std::string count = std::to_string(b.count);
    // Every player shows while they fit; past that the longest bar is 50 and none that holds
    // anyone vanishes.
    const std::uint64_t bar = most <= kLongestBar ? b.count : (b.count * kLongestBar + most - 1) / most;
    // The range is padded to nine columns and the count is aligned to the right within countWidth.
    std::string line = "  " + range + std::string(9 - range.size(), ' ') + std::string(countWidth - count.size(), ' ') +
                       count + "  " + std::string(bar, '#');
    while (line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

}  // namespace

// The options are checked first, then one pass over the league tallies every rated position, and
// one of five outputs is written. Each output returns on its own.
Outcome runStats(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = args.choice(kFormat);
  const StatsCategory category = categoryChoice(args);
  const std::string categoryText = statsCategoryName(category);
  const bool byPosition = args.flag(kByPosition);
  const auto positionArg = args.value(kPosition);
  // The two options must differ: this rejects both being given and neither being given.
  if (byPosition == positionArg.has_value()) usageError("give either --position or --by-position");
  if (byPosition && format == "svg") usageError("--format svg draws one position: give --position instead of --by-position");
  // When a position is given, ratedPositions returns exactly one entry, which is why all.front()
  // is used when --by-position is absent.
  const auto rated = positionArg ? ratedPositions(args.required(kRating), resolvePosition(*positionArg, optionLabel(kPosition)))
                                 : ratedPositions(args.required(kRating), std::nullopt);

  LeagueReader league(path);
  const std::vector<PositionStats> all = tallyPositions(league, rated, category);
  if (format == "json") {
    JsonWriter json(out);
    if (!byPosition) {
      // A single position is written as a bare object, not wrapped in a positions array.
      writeJson(json, all.front(), categoryText);
      return {};
    }
    json.beginObject();
    json.key("positions").beginArray();
    for (const auto& p : all) writeJson(json, p, categoryText);
    json.endArray();
    json.endObject();
    return {};
  }
  if (format == "csv") {
    // One row a bucket, each with its position's figures, so that a spreadsheet can filter and pivot.
    writeCsvRow(out, {"position", "rating", "category", "count", "min", "q1", "median", "q3", "max", "mean", "bucket_from",
                      "bucket_to", "bucket_count"});
    for (const auto& p : all) {
      std::vector<std::string> head{positionText(p), ratingText(p), categoryText};
      // The figure texts fill the columns from count to mean in the header above.
      const auto figures = figureTexts(p.stats);
      head.insert(head.end(), figures.begin(), figures.end());
      for (const Bucket& b : p.stats.histogram) {
        // Each bucket's row begins with a copy of its position's figures, and then the bucket's
        // own three columns are appended.
        auto row = head;
        row.insert(row.end(), {std::to_string(b.from), std::to_string(b.to), std::to_string(b.count)});
        writeCsvRow(out, row);
      }
    }
    return {};
  }
  if (format == "svg") {
    out << statsChartSvg(statsTitle(all.front(), category), all.front().stats);
    return {};
  }
  if (byPosition) {
    out << "By position, " << categoryText << ":\n\n";
    printTable(out, {"position", "rating", "count", "min", "q1", "median", "q3", "max", "mean"}, [&](const RowSink& row) {
      for (const auto& p : all) {
        std::vector<std::string> cells{positionText(p), ratingText(p)};
        // An empty figure (there is nothing to summarize when the count is 0) is shown as "-" in
        // the table. CSV keeps the empty cell instead.
        for (const auto& c : figureTexts(p.stats)) cells.push_back(c.empty() ? "-" : c);
        row(cells);
      }
    });
    return {};
  }
  const RatingStats& s = all.front().stats;
  out << statsTitle(all.front(), category) << ": " << s.count << (s.count == 1 ? " player" : " players") << '\n';
  // With no players, only the title line is written.
  if (s.count == 0) return {};
  out << "min " << s.min << ", q1 " << s.q1 << ", median " << s.median << ", q3 " << s.q3 << ", max " << s.max
      << ", mean " << decimalText(s.mean, 2) << "\n\n";
  writeHistogramText(out, s);
  return {};
}

const Command& statsCommand() {
  // The command is built once, on the first call.
  static const Command command{
      {"stats",
       "how one rating is spread over a position: quartiles, mean, histogram, chart",
       "How rating R is spread over the players of position P that Player Ratings ranks (rankable, of\n"
       "the category; all: every player of the position): count, minimum, quartiles, median, mean,\n"
       "maximum, and a histogram in buckets of 5 (20-24 .. 95-99, with 0-19 and 100-255 when a stored\n"
       "rating lies there). Quartiles by nearest rank: the q-quantile is the ceil(q * count)-th smallest\n"
       "rating, so that the median is the Player Ratings dialog's (the lower middle one for an even\n"
       "count). --by-position gives one row for each position that has rating R. CSV gives a row for\n"
       "each bucket, with its position's figures; svg a bar chart for a web page, self-contained.",
       {kLeagueOperand},
       {{kPosition, "the position"},
        {kByPosition, "every position that has the rating, instead of --position"},
        {kRating, "the rating", kRequired},
        categoryOption(true),
        formatOption({"table", "csv", "json", "svg"}),
        outputOption()},
       notes({kPositionNote, kRatingNote, kNamingNote, kReadingExit})},
      runStats};
  return command;
}

}  // namespace tav::cli
