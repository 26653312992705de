#include "rankings/core/statistics.h"

#include <algorithm>
#include <utility>

#include "playerfile/player_facts.h"
#include "rankings/core/stats_chart.h"

namespace tav {

StatsCategory statsCategoryOf(int categorySel) {
  if (categorySel >= 0 && categorySel < kCategoryCount) return categorySel;
  return std::nullopt;
}

std::vector<RatedPosition> positionsRatedAs(int position, int slot) {
  const std::string name = ratingName(position, slot);
  std::vector<RatedPosition> out;
  for (int code = 0; code < kPositionCount; ++code) {
    const int offered = offeredSlotCount(positionInfo(code).group);
    for (int s = 0; s < offered; ++s)
      if (ratingName(code, s) == name) {
        out.push_back({code, s});
        break;
      }
  }
  return out;
}

std::string StatisticsFigures::title() const { return statsTitle(chosen, category); }

std::string StatisticsFigures::chartSvg() const { return statsChartSvg(title(), chosen.stats); }

std::vector<PositionStats> tallyPositions(LeagueReader& league, std::vector<RatedPosition> rated,
                                          StatsCategory category) {
  StatsTally tally(std::move(rated), category);
  league.rewind();
  PlayerRecord record;
  while (league.next(record)) tally.add(record);
  return tally.result();
}

StatisticsFigures tallyStatistics(LeagueReader& league, int position, int slot, StatsCategory category) {
  StatisticsFigures figures{category, {position, slot, {}},
                            tallyPositions(league, positionsRatedAs(position, slot), category)};
  const auto chosen = std::ranges::find(figures.byPosition, position, &PositionStats::position);
  if (chosen != figures.byPosition.end()) figures.chosen = *chosen;
  return figures;
}

std::optional<ChartFormat> chartFormatOf(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  const auto slash = fileName.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  std::string extension(fileName.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  if (extension == "svg") return ChartFormat::Svg;
  if (extension == "png") return ChartFormat::Png;
  return std::nullopt;
}

}  // namespace tav
