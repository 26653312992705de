#include "rankings/core/rating_stats.h"

#include "common/decimal_text.h"
#include "playerfile/player_facts.h"
#include "rankings/core/ranking.h"

namespace tav {
namespace {

// The k-th smallest value (k counted from 1).
int kthSmallest(const ValueCounts& counts, std::uint64_t k) {
  std::uint64_t seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += counts[static_cast<std::size_t>(v)];
    if (seen >= k) return v;
  }
  return 255;
}

std::uint64_t countIn(const ValueCounts& counts, int from, int to) {
  std::uint64_t n = 0;
  for (int v = from; v <= to; ++v) n += counts[static_cast<std::size_t>(v)];
  return n;
}

}  // namespace

RatingStats summarize(const ValueCounts& counts) {
  RatingStats stats;
  std::uint64_t sum = 0;
  for (int v = 0; v < 256; ++v) {
    stats.count += counts[static_cast<std::size_t>(v)];
    sum += counts[static_cast<std::size_t>(v)] * static_cast<std::uint64_t>(v);
  }
  const std::uint64_t n = stats.count;
  if (n > 0) {
    stats.min = kthSmallest(counts, 1);
    stats.q1 = kthSmallest(counts, (n + 3) / 4);
    stats.median = kthSmallest(counts, (n + 1) / 2);
    stats.q3 = kthSmallest(counts, (3 * n + 3) / 4);
    stats.max = kthSmallest(counts, n);
    stats.mean = static_cast<double>(sum) / static_cast<double>(n);
  }
  if (const auto below = countIn(counts, 0, 19)) stats.histogram.push_back({0, 19, below});
  for (int from = 20; from < 100; from += 5) stats.histogram.push_back({from, from + 4, countIn(counts, from, from + 4)});
  if (const auto above = countIn(counts, 100, 255)) stats.histogram.push_back({100, 255, above});
  return stats;
}

std::vector<std::string> figureTexts(const RatingStats& s) {
  if (s.count == 0) return {"0", "", "", "", "", "", ""};
  return {std::to_string(s.count), std::to_string(s.min), std::to_string(s.q1), std::to_string(s.median),
          std::to_string(s.q3),    std::to_string(s.max), decimalText(s.mean, 2)};
}

std::string statsCategoryName(StatsCategory category) {
  return category ? std::string(categoryName(*category)) : "All players";
}

StatsTally::StatsTally(std::vector<RatedPosition> rated, StatsCategory category)
    : rated_(std::move(rated)), category_(category), counts_(kPositionCount) {
  for (const RatedPosition& r : rated_) slotOf_.at(static_cast<std::size_t>(r.position)) = r.slot;
}

void StatsTally::add(const PlayerRecord& record) {
  const auto position = positionOf(record);
  if (!position) return;
  const auto slot = slotOf_[static_cast<std::size_t>(*position)];
  if (!slot || (category_ && !MatchesRanking(record, *position, *category_))) return;
  ++counts_[static_cast<std::size_t>(*position)][record.rating(*slot)];
}

std::vector<PositionStats> StatsTally::result() const {
  std::vector<PositionStats> out;
  for (const RatedPosition& r : rated_)
    out.push_back({r.position, r.slot, summarize(counts_[static_cast<std::size_t>(r.position)])});
  return out;
}

std::string statsTitle(const PositionStats& stats, StatsCategory category) {
  return std::string(positionInfo(stats.position).name) + " by " + ratingName(stats.position, stats.slot) + ", " +
         statsCategoryName(category);
}

}  // namespace tav
