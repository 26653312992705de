#include "adjust/adjustment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"

namespace tav {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fx = fixtures;

// What one pass must make of the file, worked out straight from the tables of amounts, slots
// and groups rather than through the code under test.
int expectedAmount(const Amounts& a, int position, int slot) {
  switch (slot) {
    case 0: return a.m_addPositionRating;
    case 1: return a.m_addAthletic;
    case 2: return a.m_addFitness;
    case 3: return a.m_addInjury;
    case 4: return a.m_addExperience;
    case 5: return a.m_addSpeed;
    case 6: return a.m_addQuickness;
    case 7: return a.m_addHands;
    case 8: return a.m_addFumble;
    case 9: return a.m_addRushing;
    case 10: return a.m_addPassing;
    case 11: return a.m_addPassBlock;
    case 12: return a.m_addRunBlock;
    case 13: return a.m_addTackling;
    case 14: return a.m_addPassRush;
    case 15: return a.m_addFightBlock;
    default: break;
  }
  const int k = slot - 16;
  switch (position) {
    case 0: case 1: case 2: return k == 0 ? a.m_addSnap : 0;
    case 3: case 5: case 6: case 7: return k == 0 ? a.m_addRoutes : k == 1 ? a.m_addToughYards : 0;
    case 4: return std::array{a.m_addPressure, a.m_addReadCoverage, a.m_addRollRight, a.m_addRollLeft}[k];
    case 8: return std::array{a.m_addPuntDistance, a.m_addPuntAccuracy, a.m_addPuntHangTime, a.m_addPuntRelease}[k];
    case 9: return std::array{a.m_addKickLength, a.m_addKickAccuracy, a.m_addKickHangTime, a.m_addOnside}[k];
    case 10: case 11: return k == 0 ? a.m_addManCover : k == 1 ? a.m_addZoneCover : 0;
    default: return k == 0 ? a.m_addManCover : k == 1 ? a.m_addZoneCover : k == 2 ? a.m_addIntercept : 0;
  }
}

std::int64_t expectedPass(Bytes& file, const PositionFlags& flags, const Amounts& amounts) {
  std::int64_t edited = 0;
  for (std::size_t at = 0; at + 160 <= file.size(); at += 160) {
    const int position = static_cast<std::int8_t>(file[at + 47]);
    if (position < 0 || position > 16 || flags[static_cast<std::size_t>(position)] != 1) continue;
    ++edited;
    for (int s = 0; s < 20; ++s) {
      int v = file[at + 48 + static_cast<std::size_t>(s)] + expectedAmount(amounts, position, s);
      v = v > 99 ? 99 : v < 20 ? 20 : v;
      file[at + 48 + static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(v);
    }
  }
  return edited;
}

// Every byte but the rating bytes of whole records, and the length.
void expectOnlyRatingsDiffer(const Bytes& before, const Bytes& after) {
  ASSERT_EQ(before.size(), after.size());
  const std::size_t whole = before.size() / 160 * 160;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::size_t off = i % 160;
    if (i < whole && off >= 48 && off < 68) continue;
    ASSERT_EQ(before[i], after[i]) << "byte " << i;
  }
}

PositionFlags flagsFor(std::initializer_list<int> codes) {
  PositionFlags f{};
  for (int c : codes) f[static_cast<std::size_t>(c)] = 1;
  return f;
}

PositionFlags everyPosition() {
  PositionFlags f{};
  for (int c = 0; c < 17; ++c) f[static_cast<std::size_t>(c)] = 1;
  return f;
}

// Distinct amounts, so that an amount landing in the wrong slot shows.
Amounts distinctAmounts(int base) {
  Amounts a;
  int k = 0;
  for (const FormField& f : formFields())
    if (f.kind == FieldKind::Amount) a.*f.amount = static_cast<std::int16_t>(((k++ * 7 + base) % 31) - 15);
  return a;
}

Amounts oneAmount(std::int16_t Amounts::*member, std::int16_t value) {
  Amounts a;
  a.*member = value;
  return a;
}

std::vector<PlayerRecord> onePerPosition(std::uint8_t rating) {
  std::vector<PlayerRecord> league;
  for (int p = 0; p < 17; ++p) league.push_back(fx::makeRecord(static_cast<std::uint16_t>(p), static_cast<std::uint8_t>(p), "A", "B", rating));
  return league;
}

std::vector<PlayerRecord> oddRatings() {
  auto league = onePerPosition(50);
  const std::uint8_t odd[] = {0, 5, 19, 20, 99, 100, 150, 255};
  for (std::size_t i = 0; i < league.size(); ++i)
    for (int s = 0; s < 20; ++s) fx::setRatingRaw(league[i], s, odd[(i + static_cast<std::size_t>(s)) % 8]);
  return league;
}

std::vector<PlayerRecord> strangePositions() {
  std::vector<PlayerRecord> league;
  std::uint16_t n = 0;
  for (int p : {17, 127, -128, -1, 3, 16, 0})
    league.push_back(fx::makeRecord(n++, static_cast<std::uint8_t>(static_cast<std::int8_t>(p)), "A", "B", 10));
  return league;
}

struct PassCase {
  const char* name;
  std::vector<PlayerRecord> records;
  Bytes trailing;
  PositionFlags flags;
  Amounts amounts;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

std::vector<PassCase> passCases() {
  std::vector<PassCase> cases;
  cases.push_back({"every_group_every_position", onePerPosition(50), {}, everyPosition(), distinctAmounts(3)});
  cases.push_back({"intercept_reaches_backs_not_DT_DE", onePerPosition(50), {}, everyPosition(),
                   oneAmount(&Amounts::m_addIntercept, 9)});
  cases.push_back({"routes_and_tough_yards_reach_TE", onePerPosition(50), {}, flagsFor({3, 5, 6, 7}),
                   [] { Amounts a; a.m_addRoutes = 7; a.m_addToughYards = -7; return a; }()});
  cases.push_back({"only_some_positions_ticked", onePerPosition(50), {}, flagsFor({4, 8, 9, 10}), distinctAmounts(11)});
  cases.push_back({"ratings_outside_range_all_zero", oddRatings(), {}, everyPosition(), Amounts{}});
  cases.push_back({"ratings_outside_range_with_amounts", oddRatings(), {}, everyPosition(), distinctAmounts(5)});
  cases.push_back({"big_amounts_no_wrap", onePerPosition(50), {}, everyPosition(),
                   [] { Amounts a; a.m_addPositionRating = 300; a.m_addAthletic = -32768; a.m_addFitness = 32767;
                        a.m_addInjury = 256; a.m_addExperience = -256; return a; }()});
  PositionFlags withCode17 = everyPosition();
  withCode17[17] = 1;
  cases.push_back({"positions_outside_0_to_16", strangePositions(), {}, withCode17, distinctAmounts(2)});
  cases.push_back({"trailing_partial_record", onePerPosition(15), Bytes(159, 0x05), everyPosition(), distinctAmounts(4)});
  cases.push_back({"one_record_and_a_byte", {fx::makeRecord(0, 3, "A", "B", 10)}, Bytes{0xFF}, everyPosition(), Amounts{}});
  cases.push_back({"nothing_ticked", oddRatings(), {}, PositionFlags{}, distinctAmounts(6)});
  cases.push_back({"empty_file", {}, {}, everyPosition(), distinctAmounts(1)});
  cases.push_back({"shorter_than_a_record", {}, Bytes(100, 0x01), everyPosition(), distinctAmounts(1)});
  cases.push_back({"sample_league_half_ticked", fx::sampleLeague(400, 7), Bytes{1, 2, 3},
                   flagsFor({0, 2, 4, 6, 8, 10, 12, 14, 16}), distinctAmounts(9)});
  return cases;
}

class AdjustmentPass : public ::testing::TestWithParam<PassCase> {};

TEST_P(AdjustmentPass, GivesTheIndependentResultPassAfterPass) {
  const PassCase& c = GetParam();
  fx::TempDir dir;
  const auto path = dir / "player.lge";
  const Bytes original = fx::leagueBytes(c.records, c.trailing);
  fx::writeFile(path, original);

  PlayerFile file;
  ASSERT_TRUE(file.open(path.string()));
  Bytes expected = original;
  for (int pass = 1; pass <= 3; ++pass) {
    const std::int64_t count = expectedPass(expected, c.flags, c.amounts);
    EXPECT_EQ(RunAdjustmentPass(file, c.flags, c.amounts), count) << "pass " << pass;
    EXPECT_EQ(file.tell(), 0) << "the pass leaves the file at its start";
    const Bytes now = fx::readFile(path);
    ASSERT_EQ(now, expected) << "pass " << pass;
    expectOnlyRatingsDiffer(original, now);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AdjustmentPass, ::testing::ValuesIn(passCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyAdjustments, HoldsEveryRatingWithin20To99) {
  struct Case {
    int rating, amount, result;
  };
  for (const Case c : {Case{25, -30, 20}, Case{60, 200, 99}, Case{50, 300, 99}, Case{50, -10, 40}, Case{95, 10, 99},
                       Case{30, -32768, 20}, Case{0, 0, 20}, Case{5, 0, 20}, Case{150, 0, 99}, Case{255, 0, 99},
                       Case{255, -200, 55}, Case{0, 40, 40}}) {
    PlayerRecord r = fx::makeRecord(0, 0, "A", "B", 50);
    fx::setRatingRaw(r, 0, static_cast<std::uint8_t>(c.rating));
    ApplyAdjustments(r, 0, oneAmount(&Amounts::m_addPositionRating, static_cast<std::int16_t>(c.amount)));
    EXPECT_EQ(r.rating(0), c.result) << c.rating << " + " << c.amount;
  }
  PlayerRecord r = fx::makeRecord(0, 0);
  EXPECT_THROW(ApplyAdjustments(r, 17, Amounts{}), std::out_of_range);
}

TEST(ComputePositionFlags, FollowsTheCodeOfEachBox) {
  // code -> member, in code order; code 17 has no box.
  const std::array<std::int16_t PositionChecks::*, 17> byCode{
      &PositionChecks::m_posC,  &PositionChecks::m_posG,   &PositionChecks::m_posT,   &PositionChecks::m_posTE,
      &PositionChecks::m_posQB, &PositionChecks::m_posRB,  &PositionChecks::m_posFB,  &PositionChecks::m_posWR,
      &PositionChecks::m_posP,  &PositionChecks::m_posK,   &PositionChecks::m_posDT,  &PositionChecks::m_posDE,
      &PositionChecks::m_posOLB, &PositionChecks::m_posMLB, &PositionChecks::m_posCB, &PositionChecks::m_posSS,
      &PositionChecks::m_posFS};
  for (std::size_t code = 0; code < byCode.size(); ++code) {
    PositionChecks checks;
    checks.*byCode[code] = 1;
    PositionFlags expected{};
    expected[code] = 1;
    EXPECT_EQ(ComputePositionFlags(checks), expected) << "code " << code;
  }
  PositionChecks all;
  for (auto m : byCode) all.*m = 1;
  EXPECT_EQ(ComputePositionFlags(all)[17], 0);
}

// A player file that another program shortens to `keepRecords` whole records plus `extra`
// bytes, just before the pass reads record `atRead` (or just after it, before the rewrite).
struct ShrinkingFile {
  PlayerFile& file;
  std::uint32_t atRead;
  bool beforeRead;
  off_t shrinkTo;
  std::uint32_t reads = 0;

  bool isOpen() const { return file.isOpen(); }
  void rewind() { file.rewind(); }
  std::uint32_t recordCount() const { return file.recordCount(); }
  std::size_t readNext(PlayerRecord& r) {
    ++reads;
    if (reads == atRead && beforeRead) shrink();
    const std::size_t got = file.readNext(r);
    if (reads == atRead && !beforeRead) shrink();
    return got;
  }
  void rewriteLast(const PlayerRecord& r) { file.rewriteLast(r); }
  void shrink() const { ASSERT_EQ(::truncate(file.path().c_str(), shrinkTo), 0); }
};

class ShortenedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    original = fx::leagueBytes(onePerPosition(10));  // 17 records, every one edited
    fx::writeFile(path, original);
    ASSERT_TRUE(file.open(path.string()));
  }
  // The first `n` records as the pass makes them, then the original bytes up to `length`.
  Bytes firstEdited(std::size_t n, std::size_t length) const {
    Bytes edited(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(n * 160));
    expectedPass(edited, everyPosition(), amounts);
    edited.insert(edited.end(), original.begin() + static_cast<std::ptrdiff_t>(edited.size()),
                  original.begin() + static_cast<std::ptrdiff_t>(length));
    return edited;
  }
  fx::TempDir dir;
  std::filesystem::path path = dir / "player.lge";
  Bytes original;
  PlayerFile file;
  Amounts amounts = distinctAmounts(8);
};

TEST_F(ShortenedFile, ShortRecordEndsThePassUnwritten) {
  // Record 6 (the sixth read) is cut in the middle; records 1..5 are edited, nothing grows.
  ShrinkingFile shrinking{file, 6, true, 5 * 160 + 70};
  EXPECT_EQ(RunAdjustmentPassOver(shrinking, everyPosition(), amounts), 5);
  EXPECT_EQ(fx::readFile(path), firstEdited(5, 5 * 160 + 70));
  EXPECT_EQ(file.tell(), 0);
}

TEST_F(ShortenedFile, FailedRewriteEndsThePassKeepingEarlierRecords) {
  // The file shrinks between the read of record 4 and its rewrite: the file layer refuses.
  ShrinkingFile shrinking{file, 4, false, 3 * 160 + 20};
  EXPECT_THROW(RunAdjustmentPassOver(shrinking, everyPosition(), amounts), FileError);
  EXPECT_EQ(fx::readFile(path), firstEdited(3, 3 * 160 + 20));
  EXPECT_EQ(file.tell(), 0);
}

TEST_F(ShortenedFile, ClosedFileFailsBeforeAnything) {
  file.close();
  EXPECT_THROW(RunAdjustmentPass(file, everyPosition(), amounts), FileError);
  EXPECT_EQ(fx::readFile(path), original);
}

}  // namespace
}  // namespace tav
