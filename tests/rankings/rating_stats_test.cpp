/*
 * Checks the rating statistics. summarize turns counts of players per stored value into count,
 * min, nearest-rank quartiles, max, mean and five-wide histogram buckets. StatsTally feeds league
 * records into per-position counts, which must agree with BuildRanking over the same records
 * written to a temporary league file. statsTitle names a tally, and statsChartSvg draws the
 * buckets and figures as SVG with an escaped title.
 */
#include "rankings/core/rating_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "playerfile/player_facts.h"
#include "playerfile/player_file.h"
#include "rankings/core/ranking.h"
#include "rankings/core/stats_chart.h"

namespace tav {
namespace {

using fixtures::makeRecord;

constexpr int kQB = 4;

// Indexes by the value itself, so {55, 55} adds 2 at index 55.
ValueCounts countsOf(const std::vector<int>& values) {
  ValueCounts counts{};
  for (int v : values) ++counts[static_cast<std::size_t>(v)];
  return counts;
}

TEST(Summarize, QuartilesByNearestRankMeanAndBuckets) {
  struct Case {
    std::vector<int> values;
    int min, q1, median, q3, max;
    double mean;
  };
  const std::vector<Case> cases{
      {{77}, 77, 77, 77, 77, 77, 77.0},
      {{40, 60}, 40, 40, 40, 60, 60, 50.0},  // the lower middle, as Player Ratings' median
      {{70, 60, 50, 40}, 40, 40, 50, 60, 70, 55.0},
      {{0, 150, 50}, 0, 0, 50, 150, 150, 200.0 / 3},
      {{20, 21, 22, 23, 24, 25, 26, 27, 28}, 20, 22, 24, 26, 28, 24.0},
  };
  // Quartiles take the ceil(p·n)-th smallest value: for nine values q1 is the 3rd, 22, the median
  // the 5th, 24, and q3 the 7th, 26; for two values the median is the 1st, 40.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    const RatingStats s = summarize(countsOf(c.values));
    EXPECT_EQ(s.count, c.values.size());
    EXPECT_EQ(s.min, c.min);
    EXPECT_EQ(s.q1, c.q1);
    EXPECT_EQ(s.median, c.median);
    EXPECT_EQ(s.q3, c.q3);
    EXPECT_EQ(s.max, c.max);
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
  }

  // 20-24 .. 95-99 always; 0-19 and 100-255 only when someone lies there.
  const RatingStats plain = summarize(countsOf({20, 24, 25, 99}));
  ASSERT_EQ(plain.histogram.size(), 16u);
  EXPECT_EQ(plain.histogram.front().from, 20);
  EXPECT_EQ(plain.histogram.front().count, 2u);
  EXPECT_EQ(plain.histogram[1].count, 1u);
  EXPECT_EQ(plain.histogram.back().to, 99);
  EXPECT_EQ(plain.histogram.back().count, 1u);
  // 0 and 19 fill an extra 0-19 bucket at the front and 100 and 255 an extra 100-255 bucket at the
  // back, giving 18.
  const RatingStats outside = summarize(countsOf({0, 19, 100, 255, 50}));
  ASSERT_EQ(outside.histogram.size(), 18u);
  EXPECT_EQ(outside.histogram.front().to, 19);
  EXPECT_EQ(outside.histogram.front().count, 2u);
  EXPECT_EQ(outside.histogram.back().from, 100);
  EXPECT_EQ(outside.histogram.back().count, 2u);

  // No players give count 0 and still the sixteen fixed buckets.
  const RatingStats none = summarize(ValueCounts{});
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.histogram.size(), 16u);
}

// The statistics count the players the ranked list holds, and their median is its median.
TEST(StatsTally, AgreesWithTheRankedList) {
  const auto league = fixtures::sampleLeague(900, 3);
  fixtures::TempDir dir;
  fixtures::writeFile(dir / "player01.lge", fixtures::leagueBytes(league));
  PlayerFile file;
  ASSERT_TRUE(file.open((dir / "player01.lge").string()));
  for (int category : {kOnTeam, kFreeAgent})
    for (int position = 0; position < kPositionCount; ++position)
      for (int slot : {0, 5, 16, 17}) {
        SCOPED_TRACE(std::to_string(position) + " " + std::to_string(slot) + " " + std::to_string(category));
        StatsTally tally({{position, slot}}, category);
        // The tally sees every record, applies the category itself, and must count exactly what
        // BuildRanking ranks for that position, slot and category.
        for (const auto& r : league) tally.add(r);
        const RatingStats s = tally.result().front().stats;
        const Ranking ranking = BuildRanking(file, position, slot, category);
        EXPECT_EQ(s.count, ranking.entries.size());
        if (s.count > 0) {
          EXPECT_EQ(s.median, ranking.median);
          // The ranking's average equals the mean truncated toward zero.
          EXPECT_EQ(static_cast<int>(s.mean), ranking.average);
        }
      }
}

TEST(StatsTally, AllPlayersOfThePositionWithoutACategory) {
  auto benched = makeRecord(0, kQB, "A", "B", 30);
  fixtures::setRankable(benched, 0);
  auto retired = makeRecord(1, kQB, "A", "B", 40);
  fixtures::setStatus(retired, 9);
  auto kicker = makeRecord(2, 9, "A", "B", 60);
  const std::vector<PlayerRecord> league{benched, retired, kicker, makeRecord(3, kQB, "A", "B", 50)};

  // A nullopt category counts every player of the position, the non-rankable and status 9 records
  // included, so the quarterback count is 3 with min 30; kOnTeam drops both and leaves only the
  // 50.
  StatsTally everyone({{kQB, 5}, {9, 16}}, std::nullopt);
  StatsTally ranked({{kQB, 5}}, kOnTeam);
  for (const auto& r : league) {
    everyone.add(r);
    ranked.add(r);
  }
  const auto all = everyone.result();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].stats.count, 3u);
  EXPECT_EQ(all[0].stats.min, 30);
  EXPECT_EQ(all[1].position, 9);
  EXPECT_EQ(all[1].stats.count, 1u);
  EXPECT_EQ(ranked.result().front().stats.count, 1u);

  // The category named is the one passed to statsTitle, not the tally's; std::nullopt reads All
  // players.
  EXPECT_EQ(statsTitle(all[0], std::nullopt), "QUARTERBACK by SPEED, All players");
  EXPECT_EQ(statsTitle(all[1], kFreeAgent), "KICKER by LENGTH, Free Agent");
  EXPECT_EQ(statsTitle({kQB, 17, {}}, kOnTeam), "QUARTERBACK by READ COVERAGE, On Team");
}

// One bar for each bucket that holds anyone, in red where the stored values lie outside
// 20..99; the title is text, whatever it holds.
TEST(StatsChart, BarsAndTitle) {
  // Values 10, 20, 21, 55, 55, 55 fill three buckets, 0-19, 20-24 and 55-59, hence three bars with
  // one red for 0-19; nearest rank gives q1 20, median 21, q3 55, and the mean is 216 / 6 = 36.00.
  const std::string svg = statsChartSvg("A & <B>", summarize(countsOf({10, 20, 21, 55, 55, 55})));
  EXPECT_NE(svg.find("font-weight=\"bold\" fill=\"#222222\">A &amp; &lt;B&gt;</text>"), std::string::npos) << svg;
  const auto count = [&svg](const std::string& text) {
    std::size_t n = 0;
    for (auto at = svg.find(text); at != std::string::npos; at = svg.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<rect x="), 3u);
  EXPECT_EQ(count("fill=\"#e15759\""), 1u);
  EXPECT_NE(svg.find("6 players \u00B7 min 10 \u00B7 q1 20 \u00B7 median 21 \u00B7 q3 55 \u00B7 max 55 \u00B7 mean 36.00"),
            std::string::npos);
  // An empty summary draws the text no players.
  EXPECT_NE(statsChartSvg("t", summarize(ValueCounts{})).find(">no players</text>"), std::string::npos);
}

}  // namespace
}  // namespace tav
