#pragma once
// How one rating is spread over a set of players: the figures of stats, worked out from how
// many players hold each stored value, so that a league of any size takes the same memory.

#include <array>
#include <cstdint>
#include <vector>

namespace tav::cli {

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

}  // namespace tav::cli
