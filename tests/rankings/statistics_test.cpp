#include "rankings/core/statistics.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "playerfile/player_facts.h"

namespace tav {
namespace {

constexpr int kC = 0, kTE = 3, kQB = 4, kRB = 5, kFB = 6, kWR = 7, kP = 8, kK = 9, kDT = 10, kDE = 11, kOLB = 12,
              kFS = 16;

// The by-position view names the rating as the chosen position's Rating list does and finds
// it wherever another list holds the same name.
TEST(PositionsRatedAs, EveryPositionWhoseRatingListHoldsTheName) {
  struct Case {
    int position, slot;
    std::vector<int> positions;
    int slotThere;
  };
  std::vector<int> all;
  for (int code = 0; code < kPositionCount; ++code) all.push_back(code);
  const std::vector<Case> cases{
      {kQB, 5, all, 5},                                 // SPEED
      {kC, 16, {kC, 1, 2}, 16},                         // SNAP
      {kWR, 17, {kTE, kRB, kFB, kWR}, 17},              // TOUGH YARDS
      {kK, 16, {kP, kK}, 16},                           // LENGTH: punters and kickers alike
      {kK, 18, {kK}, 18},                               // HEIGHT, where the punter has HANGTIME
      {kOLB, 18, {kDT, kDE, kOLB, 13, 14, 15, kFS}, 18},  // INTERCEPT: in DT's list too, whom no amount reaches
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ratingName(c.position, c.slot));
    const auto rated = positionsRatedAs(c.position, c.slot);
    std::vector<int> positions;
    for (const RatedPosition& r : rated) {
      positions.push_back(r.position);
      EXPECT_EQ(r.slot, c.slotThere);
    }
    EXPECT_EQ(positions, c.positions);
  }
}

TEST(TallyStatistics, TheChosenPositionAmongAllThatHaveTheRating) {
  auto benched = fixtures::makeRecord(0, kP, "A", "B", 30);
  fixtures::setRankable(benched, 0);
  const std::vector<PlayerRecord> league{benched, fixtures::makeRecord(1, kK, "C", "D", 60),
                                         fixtures::makeRecord(2, kK, "E", "F", 80), fixtures::makeRecord(3, kQB, "G", "H", 99)};
  fixtures::TempDir dir;
  fixtures::writeFile(dir / "player01.lge", fixtures::leagueBytes(league));
  LeagueReader reader((dir / "player01.lge").string());

  const StatisticsFigures ranked = tallyStatistics(reader, kK, 16, statsCategoryOf(kOnTeam));
  EXPECT_EQ(ranked.title(), "KICKER by LENGTH, On Team");
  EXPECT_EQ(ranked.chosen.stats.count, 2u);
  EXPECT_EQ(ranked.chosen.stats.median, 60);
  ASSERT_EQ(ranked.byPosition.size(), 2u);
  EXPECT_EQ(ranked.byPosition[0].position, kP);
  EXPECT_EQ(ranked.byPosition[0].stats.count, 0u);  // not rankable
  EXPECT_NE(ranked.chartSvg().find("KICKER by LENGTH, On Team"), std::string::npos);

  // The same reader again, from its first record: every punter this time.
  const StatisticsFigures everyone = tallyStatistics(reader, kP, 16, statsCategoryOf(kAllPlayersSel));
  EXPECT_EQ(everyone.title(), "PUNTER by LENGTH, All players");
  EXPECT_EQ(everyone.chosen.stats.count, 1u);
  EXPECT_EQ(everyone.byPosition[1].stats.count, 2u);
}

TEST(ChartFormatOf, ByTheExtensionInAnyCase) {
  const std::vector<std::pair<std::string, std::optional<ChartFormat>>> cases{
      {"wr-speed.svg", ChartFormat::Svg}, {"/tmp/A.PNG", ChartFormat::Png}, {"chart.Svg", ChartFormat::Svg},
      {"player01.lge", std::nullopt},     {"chart", std::nullopt},          {"/tmp/x.svg/chart", std::nullopt},
      {"chart.svg.lge", std::nullopt},    {"chart.jpg", std::nullopt},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(chartFormatOf(name), format) << name;
}

}  // namespace
}  // namespace tav
