#pragma once
// How one rating is spread over the players of a position: count, quartiles, median, mean and
// buckets of 5, worked out from how many players hold each stored value, so that a league of
// any size takes the same memory.
//
// Typical use:
//   StatsTally tally({{position, slot}}, kOnTeam);
//   for (each record r of the league) tally.add(r);
//   const PositionStats figures = tally.result().front();
//   statsTitle(figures, kOnTeam)  // "QUARTERBACK by SPEED, On Team"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "playerfile/player_record.h"

namespace tav {

// How many players hold each stored value 0..255.
using ValueCounts = std::array<std::uint64_t, 256>;

struct Bucket {
  int from;
  int to;
  std::uint64_t count;
};

struct RatingStats {
  std::uint64_t count = 0;
  // The rest means something only when count > 0. Quartiles by nearest rank: the q-quantile
  // is the ceil(q * count)-th smallest rating, which makes the median the Player Ratings
  // dialog's (rank count / 2 + 1 from the best: the lower middle for an even count).
  int min = 0;
  int q1 = 0;
  int median = 0;
  int q3 = 0;
  int max = 0;
  double mean = 0;
  // 20-24, 25-29, ... 95-99; before them 0-19 and after them 100-255 when they hold anyone.
  std::vector<Bucket> histogram;
};

RatingStats summarize(const ValueCounts& counts);

// The figures as every front end writes them: count, min, q1, median, q3, max and the mean
// to two places; all but the count empty when no player was found.
std::vector<std::string> figureTexts(const RatingStats& stats);

// Whose ratings count: the players that Player Ratings ranks in a category (kOnTeam,
// kFreeAgent), or, with none, every player of the position.
using StatsCategory = std::optional<int>;
std::string statsCategoryName(StatsCategory category);  // "On Team", "Free Agent", "All players"

// One rating of one position: the slot it lies in for that position.
struct RatedPosition {
  int position;
  int slot;
};

struct PositionStats {
  int position;
  int slot;
  RatingStats stats;
};

// Counts a rating over the records handed in, for each position given.
class StatsTally {
 public:
  StatsTally(std::vector<RatedPosition> rated, StatsCategory category);
  void add(const PlayerRecord& record);
  // The figures of each position, in the order given.
  std::vector<PositionStats> result() const;

 private:
  std::vector<RatedPosition> rated_;
  StatsCategory category_;
  std::array<std::optional<int>, kPositionCount> slotOf_{};
  std::vector<ValueCounts> counts_;  // by position code
};

// "QUARTERBACK by SPEED, On Team": what heads the figures and the chart.
std::string statsTitle(const PositionStats& stats, StatsCategory category);

}  // namespace tav
