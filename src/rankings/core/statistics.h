#pragma once
// What the Statistics dialog shows, without a window: how one rating of one position is
// spread, with its chart, and the same rating over every position that has it.
//
// Typical use:
//   LeagueReader league(file);
//   const StatisticsFigures f = tallyStatistics(league, position, slot, statsCategoryOf(categorySel));
//   show(f.chosen.stats, f.chartSvg()); for (const PositionStats& p : f.byPosition) row(p);

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playerfile/league.h"
#include "playerfile/player_facts.h"
#include "rankings/core/rating_stats.h"

namespace tav {

// The Category list of Statistics: Player Ratings' two, then every player of the position.
inline constexpr int kAllPlayersSel = kCategoryCount;
StatsCategory statsCategoryOf(int categorySel);

// Every position whose Rating list holds the rating that `slot` names for `position`, with
// its slot there, in code order: SPEED for all, LENGTH for punters and kickers alike.
std::vector<RatedPosition> positionsRatedAs(int position, int slot);

struct StatisticsFigures {
  StatsCategory category;
  PositionStats chosen;
  std::vector<PositionStats> byPosition;  // positionsRatedAs, the chosen position among them

  std::string title() const;     // "QUARTERBACK by SPEED, On Team"
  std::string chartSvg() const;  // the chart that stats --format svg writes
};

// The figures of each position given, in that order: the league read once, from its first record.
std::vector<PositionStats> tallyPositions(LeagueReader& league, std::vector<RatedPosition> rated,
                                          StatsCategory category);
// Reads the league once, from its first record.
StatisticsFigures tallyStatistics(LeagueReader& league, int position, int slot, StatsCategory category);

// What "Save Chart..." writes for a file name: by its extension, in any case.
enum class ChartFormat { Svg, Png };
std::optional<ChartFormat> chartFormatOf(std::string_view fileName);

}  // namespace tav
