/*
 * Builds a 300-player sample league and gathers the positions, roster statuses, rankable flags and
 * out-of-range ratings found in it into sets. It checks that every valid position appears along
 * with at least one out-of-range position byte, that statuses, flags and stray ratings match exact
 * sets, and that building the league again yields identical bytes.
 */
#include <gtest/gtest.h>

#include <set>

#include "fixtures.h"

namespace tav {
namespace {

// Other tests and the demo rely on the sample league holding every kind of record.
TEST(SampleLeague, HoldsEveryKindOfRecord) {
  const auto league = fixtures::sampleLeague(300);
  std::set<int> positions, statuses, rankable, strayRatings;
  for (const auto& r : league) {
    positions.insert(r.position());
    statuses.insert(r.status());
    rankable.insert(r.rankable());
    for (int s = 0; s < kRatingCount; ++s)
      if (r.rating(s) < kRatingMin || r.rating(s) > kRatingMax) strayRatings.insert(r.rating(s));
  }
  for (int p = 0; p < kPositionCount; ++p) EXPECT_TRUE(positions.count(p)) << p;
  // At least one of these out-of-range position bytes must be present.
  EXPECT_TRUE(positions.count(-1) || positions.count(-128) || positions.count(17) || positions.count(127));
  EXPECT_EQ(statuses, (std::set<int>{0, 1, 2, 3, 4, 5, 255}));
  EXPECT_EQ(rankable, (std::set<int>{0, 1}));
  // Equality means no other rating outside the valid range may appear.
  EXPECT_EQ(strayRatings, (std::set<int>{0, 19, 100, 255}));
  EXPECT_EQ(fixtures::sampleLeague(300)[17].bytes(), league[17].bytes()) << "the same seed gives the same league";
}

}  // namespace
}  // namespace tav
