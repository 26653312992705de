/*
 * Checks BuildRanking, ReadTypedNumber, WriteRating, SortBestFirst and RankText against separate
 * computations from raw record bytes. expectedRanking filters records by category, position and
 * byte 46, orders them with test::literalShellPasses and labels them with independentRankText;
 * expectSame then compares its result with BuildRanking's entry by entry. RankingFile writes a
 * league to a temporary file and keeps it open in file_, so successive builds share one PlayerFile
 * and each must leave it at offset 0. WriteBack reuses that fixture, adding trailing bytes, to
 * check that a write changes one byte and holds its lock only from the read to the write.
 */
#include "rankings/core/ranking.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "playerfile/player_file.h"
#include "writer_at_each_read.h"
#include "shell_passes.h"

namespace tav {
namespace {

using fixtures::makeRecord;

// What one press should produce, worked out from the raw bytes.
struct Expected {
  std::vector<RankEntry> entries;
  // The rating of entry size/2 after sorting; 0 when nothing matches.
  int median = 0;
  // The sum divided by the count in integers, so rounded down; 0 when empty.
  int average = 0;
};

// Collects bytes from `from` until a zero or the end of the record, so a name without its zero
// runs on into the next field. Bytes are kept as they are, with no code-page conversion.
std::string rawText(const PlayerRecord& r, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < kRecordSize && r.bytes()[i] != 0; ++i) s.push_back(static_cast<char>(r.bytes()[i]));
  return s;
}

// Three significant digits from the whole remainder, rounded half up: for integers the
// same as rounding on the fourth digit alone.
std::string independentRankText(std::uint64_t n) {
  // Below 100 the rank gets a trailing dot: 7 becomes "7.".
  if (n < 100) return std::to_string(n) + ".";
  // From 100 to 999 the rank is plain digits with no dot.
  if (n < 1000) return std::to_string(n);
  // power is the decimal exponent: 1234 has four digits, so power is 3.
  int power = static_cast<int>(std::to_string(n).size()) - 1;
  std::uint64_t unit = 1;
  // unit is 10^(power-2), so n / unit keeps three digits; for 1234, unit is 10.
  for (int i = 0; i < power - 2; ++i) unit *= 10;
  // Rounds half up on the whole remainder: 1235 gives 123 + 1 = 124, so "1.24e+003", while 1234
  // keeps 123.
  std::uint64_t m = n / unit + (n % unit >= unit / 2 ? 1 : 0);
  // Rounding up can reach a fourth digit: 9995 gives m = 1000, which becomes m = 100 with power 4,
  // so "1.e+004".
  if (m == 1000) {
    m = 100;
    ++power;
  }
  // Pads m % 100 to two digits, then trims trailing zeros. For m = 110 this gives "10" then "1",
  // so "1.1e+003"; for m = 100 it gives "", so "1.e+003".
  std::string tail = std::to_string(m % 100 + 100).substr(1);  // two digits
  while (!tail.empty() && tail.back() == '0') tail.pop_back();
  std::string exponent = std::to_string(power);
  // Pads the exponent to three digits, so 3 becomes "003".
  exponent.insert(0, 3 - exponent.size(), '0');
  return std::to_string(m / 100) + "." + tail + "e+" + exponent;
}

Expected expectedRanking(const std::vector<PlayerRecord>& league, int position, int slot, int category) {
  Expected e;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < league.size(); ++i) {
    const auto& b = league[i].bytes();
    // Category 0 takes status bytes 0 to 2, and every other category takes only 3 and 4, so
    // statuses 5 and 255 fall in neither.
    const bool inCategory = category == 0 ? b[3] <= 2 : (b[3] == 3 || b[3] == 4);
    // The position byte 47 is read signed, and a zero at byte 46 leaves the player out.
    if (!inCategory || static_cast<std::int8_t>(b[47]) != position || b[46] == 0) continue;
    RankEntry entry;
    // The number is little-endian over bytes 0 and 1, read as signed 16 bits.
    entry.number = static_cast<std::int16_t>(b[0] | (b[1] << 8));
    // index is the record's place in the file, not its stored number.
    entry.index = static_cast<std::uint32_t>(i);
    // Label: the first name from byte 12, a space, then the second name from byte 23.
    entry.label = rawText(league[i], 12) + " " + rawText(league[i], 23);
    // The rating is byte 48 + slot, taken as stored with no range check.
    entry.rating = b[48 + static_cast<std::size_t>(slot)];
    sum += entry.rating;
    e.entries.push_back(entry);
  }
  // The order comes from the literal shell passes, the same reference that SortBestFirst is
  // checked against further down.
  test::literalShellPasses(e.entries);
  // The 1-based rank text is prefixed only after sorting.
  for (std::size_t i = 0; i < e.entries.size(); ++i) e.entries[i].label = independentRankText(i + 1) + e.entries[i].label;
  if (!e.entries.empty()) {
    // For even counts this takes the upper middle, the lower rating in best-first order: 40 and 60
    // sort to 60, 40, giving 40.
    e.median = e.entries[e.entries.size() / 2].rating;
    // Truncates: 50 and 51 give 101 / 2 = 50.
    e.average = static_cast<int>(sum / e.entries.size());
  }
  return e;
}

void expectSame(const Ranking& got, const Expected& want, const std::string& what) {
  SCOPED_TRACE(what);
  // ASSERT, so a size mismatch stops before the loop indexes past the shorter list.
  ASSERT_EQ(got.entries.size(), want.entries.size());
  for (std::size_t i = 0; i < want.entries.size(); ++i) {
    EXPECT_EQ(got.entries[i].index, want.entries[i].index) << "rank " << i + 1;
    EXPECT_EQ(got.entries[i].number, want.entries[i].number) << "rank " << i + 1;
    EXPECT_EQ(got.entries[i].label, want.entries[i].label) << "rank " << i + 1;
    EXPECT_EQ(got.entries[i].rating, want.entries[i].rating) << "rank " << i + 1;
  }
  EXPECT_EQ(got.median, want.median);
  EXPECT_EQ(got.average, want.average);
}

class RankingFile : public ::testing::Test {
 protected:
  void write(const std::vector<PlayerRecord>& league, const std::vector<std::uint8_t>& trailing = {}) {
    league_ = league;
    // Closed before the file is rewritten, so the reopen reads the new bytes; the open must
    // succeed.
    file_.close();
    fixtures::writeFile(path(), fixtures::leagueBytes(league, trailing));
    ASSERT_TRUE(file_.open(path().string()));
  }
  std::filesystem::path path() const { return dir_ / "player01.lge"; }
  Ranking build(int position, int ratingSel, int category) {
    Ranking r = BuildRanking(file_, position, ratingSel, category);
    // Every build must leave the file at offset 0, where the next read starts.
    EXPECT_EQ(file_.tell(), 0) << "the press leaves the file at its start";
    return r;
  }
  std::vector<std::string> labels(const Ranking& r) {
    std::vector<std::string> out;
    for (const auto& e : r.entries) out.push_back(e.label);
    return out;
  }

  fixtures::TempDir dir_;
  PlayerFile file_;
  std::vector<PlayerRecord> league_;
};

// Every position with every slot its Rating list offers, both categories, on a league with
// every status, unrankable players, stray positions and ratings, and many ties.
TEST_F(RankingFile, AgreesWithIndependentComputationForEveryChoice) {
  auto league = fixtures::sampleLeague(1200, 7);
  // Explicit grid: statuses 0..5 and 255, rankable 0/1/2, every position and some strays.
  std::uint16_t next = static_cast<std::uint16_t>(league.size());
  // -128, -1 and 127 cover both ends of the signed byte, together with strays beyond the real
  // positions.
  for (int pos : {-128, -1, 0, 4, 9, 16, 17, 127})
    for (std::uint8_t status : {0, 1, 2, 3, 4, 5, 255})
      for (std::uint8_t rankable : {0, 1, 2}) {
        // next % 7 + 40 keeps the grid's ratings within 40 to 46, so many players tie.
        auto r = makeRecord(next, 0, "GRID", std::to_string(next), static_cast<std::uint8_t>(next % 7 + 40));
        fixtures::setPosition(r, static_cast<std::int8_t>(pos));
        fixtures::setStatus(r, status);
        fixtures::setRankable(r, rankable);
        league.push_back(r);
        ++next;
      }
  write(league);
  // Every real position, both categories, and each slot that the position's group offers.
  for (int pos = 0; pos < kPositionCount; ++pos)
    for (int category : {kOnTeam, kFreeAgent})
      for (int slot = 0; slot < offeredSlotCount(positionInfo(pos).group); ++slot)
        expectSame(build(pos, slot, category), expectedRanking(league_, pos, slot, category),
                   "position " + std::to_string(pos) + " slot " + std::to_string(slot) + " category " +
                       std::to_string(category));
}

TEST_F(RankingFile, StatusDecidesTheCategory) {
  std::vector<PlayerRecord> league;
  const std::vector<std::uint8_t> statuses{0, 1, 2, 3, 4, 5, 255};
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    // Ratings fall by index (90, 89, ...), so the expected order is simply the status order.
    auto r = makeRecord(static_cast<std::uint16_t>(i), 3, "S" + std::to_string(statuses[i]), "X",
                        static_cast<std::uint8_t>(90 - i));
    fixtures::setStatus(r, statuses[i]);
    league.push_back(r);
  }
  // Rated 99, the best of all, yet left out because its rankable byte is 0.
  auto unrankable = makeRecord(7, 3, "NO", "RANK", 99);
  fixtures::setRankable(unrankable, 0);
  league.push_back(unrankable);
  write(league);
  EXPECT_EQ(labels(build(3, 0, kOnTeam)), (std::vector<std::string>{"1.S0 X", "2.S1 X", "3.S2 X"}));
  EXPECT_EQ(labels(build(3, 0, kFreeAgent)), (std::vector<std::string>{"1.S3 X", "2.S4 X"}));
  EXPECT_EQ(labels(build(3, 0, 5)), (std::vector<std::string>{"1.S3 X", "2.S4 X"})) << "any other category is Free Agent";
  EXPECT_TRUE(build(4, 0, kOnTeam).entries.empty()) << "another position";
}

struct OrderCase {
  const char* what;
  std::vector<std::uint8_t> ratings;  // in file order, players named A, B, C, ...
  std::vector<std::string> order;
  int median;
  int average;
};

TEST_F(RankingFile, OrderMedianAndAverageOfSmallLists) {
  // Slot 7 is ranked while the other slots hold 30. In "ties carried past each other" the 50s come
  // out B before A, so ties need not keep file order; in "ties kept" A stays ahead of C. In
  // "outside 20..99" the bytes are ranked as stored, and the average is 249 / 3 = 83.
  const std::vector<OrderCase> cases{
      {"none", {}, {}, 0, 0},
      {"one", {77}, {"A"}, 77, 77},
      {"two", {40, 60}, {"B", "A"}, 40, 50},
      {"four falling", {70, 60, 50, 40}, {"A", "B", "C", "D"}, 50, 55},
      {"ties carried past each other", {50, 50, 60, 40}, {"C", "B", "A", "D"}, 50, 50},
      {"ties kept", {50, 60, 50, 70}, {"D", "B", "A", "C"}, 50, 57},
      {"rounded down", {50, 51}, {"B", "A"}, 50, 50},
      {"outside 20..99 as stored", {150, 99, 0}, {"A", "B", "C"}, 99, 83},
  };
  for (const auto& c : cases) {
    std::vector<PlayerRecord> league;
    for (std::size_t i = 0; i < c.ratings.size(); ++i) {
      auto r = makeRecord(static_cast<std::uint16_t>(i), 5, std::string(1, static_cast<char>('A' + i)), "", 30);
      fixtures::setRatingRaw(r, 7, c.ratings[i]);
      league.push_back(r);
    }
    write(league);
    const Ranking r = build(5, 7, kOnTeam);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
      // The second name is empty, so the label ends with the joining space.
      EXPECT_EQ(r.entries[i].label, std::to_string(i + 1) + "." + c.order[i] + " ") << c.what;
      // Takes the one letter after the rank and its dot.
      order.push_back(r.entries[i].label.substr(std::to_string(i + 1).size() + 1, 1));
    }
    EXPECT_EQ(order, c.order) << c.what;
    EXPECT_EQ(r.median, c.median) << c.what;
    EXPECT_EQ(r.average, c.average) << c.what;
  }
}

TEST_F(RankingFile, ListSizesAroundOnePage) {
  for (int count : {19, 20, 25, 400}) {
    std::vector<PlayerRecord> league;
    for (int i = 0; i < count; ++i) league.push_back(makeRecord(static_cast<std::uint16_t>(i), 1, "G", "", 99));
    // A player at another position rated 20, which must not pull the median or the average down.
    league.push_back(makeRecord(static_cast<std::uint16_t>(count), 2, "OTHER", "", 20));
    write(league);
    const Ranking r = build(1, 3, kOnTeam);
    EXPECT_EQ(r.entries.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(r.median, 99);
    EXPECT_EQ(r.average, 99) << "the exact sum, " << 99 * count;
  }
}

TEST_F(RankingFile, NameWithoutItsZeroRunsIntoTheSecondName) {
  auto r = makeRecord(0, 0, "", "SMITH", 60);
  // Eleven letters with no zero fill bytes 12 to 22, so the read runs into the second name and
  // SMITH appears twice.
  fixtures::setName1Raw(r, "ABCDEFGHIJK");
  auto latin = makeRecord(1, 0, "", "", 50);
  fixtures::setName1Raw(latin, "JOS\xC9");
  fixtures::setName2Raw(latin, "MU\xD1OZ");
  write({r, latin});
  // Code-page bytes pass through into the label unchanged.
  EXPECT_EQ(labels(build(0, 0, kOnTeam)),
            (std::vector<std::string>{"1.ABCDEFGHIJKSMITH SMITH", "2.JOS\xC9 MU\xD1OZ"}));
}

TEST_F(RankingFile, MoreThanAThousandMatchesGetExponentRanks) {
  auto league = fixtures::sampleLeague(1300, 3);
  for (std::size_t i = 0; i < league.size(); ++i) {
    fixtures::setPosition(league[i], 9);
    fixtures::setStatus(league[i], 4);
    fixtures::setRankable(league[i], 1);
  }
  write(league);
  // Slot 19 in the free-agent category, which takes the status 4 set on everyone.
  const Ranking r = build(9, 19, kFreeAgent);
  expectSame(r, expectedRanking(league_, 9, 19, kFreeAgent), "1300 kickers");
  ASSERT_EQ(r.entries.size(), 1300u);
  EXPECT_EQ(r.entries[998].label.substr(0, 3), "999");
  // Rank 1000 switches to exponent form, 1005 rounds up to 1.01e+003, and 1300 trims to 1.3e+003.
  EXPECT_EQ(r.entries[999].label.rfind("1.e+003", 0), 0u);
  EXPECT_EQ(r.entries[1004].label.rfind("1.01e+003", 0), 0u);
  EXPECT_EQ(r.entries[1299].label.rfind("1.3e+003", 0), 0u);
}

TEST_F(RankingFile, NoRatingSelectionRanksBySlotZeroNeverByAnotherByte) {
  auto a = makeRecord(0, 6, "A", "", 30);
  auto b = makeRecord(1, 6, "B", "", 30);
  fixtures::setRatingRaw(a, 0, 40);
  fixtures::setRatingRaw(b, 0, 80);
  write({a, b});
  // Selections outside the offered slots all fall back to slot 0. The 40 and 80 set only there
  // decide the order, since every other slot holds 30.
  for (int sel : {-1, 20, 47, -32768}) {
    const Ranking r = build(6, sel, kOnTeam);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].rating, 80) << sel;
    EXPECT_EQ(r.entries[1].rating, 40) << sel;
  }
}

TEST_F(RankingFile, EntriesKeepTheirIndexWhateverTheStoredNumber) {
  auto league = fixtures::sampleLeague(40, 11);
  for (auto& r : league) fixtures::setPosition(r, 2), fixtures::setStatus(r, 1), fixtures::setRankable(r, 1);
  // Record 3 claims number 31 and record 31 claims -5. Entries must still carry their file index,
  // and the number as stored.
  fixtures::setNumber(league[3], 31);
  fixtures::setNumber(league[31], -5);
  write(league);
  expectSame(build(2, 4, kOnTeam), expectedRanking(league_, 2, 4, kOnTeam), "numbers that are not indexes");
}

TEST_F(RankingFile, ReadsFromTheStartBetweenPressesAndSeesALongerFile) {
  std::vector<PlayerRecord> league;
  for (int i = 0; i < 5; ++i) league.push_back(makeRecord(static_cast<std::uint16_t>(i), 8, "P", "", 50));
  write(league, std::vector<std::uint8_t>(100, 1));  // a partial record is never read
  EXPECT_EQ(build(8, 0, kOnTeam).entries.size(), 5u);
  // A second build gives the same count, so the first left the file position where the next read
  // expects it.
  EXPECT_EQ(build(8, 0, kOnTeam).entries.size(), 5u);
  // Another program appends while the file stays open.
  for (int i = 5; i < 60; ++i) league.push_back(makeRecord(static_cast<std::uint16_t>(i), 8, "P", "", 50));
  // The file is rewritten while the PlayerFile stays open; the next build reads from the start and
  // sees all 60 records.
  fixtures::writeFile(path(), fixtures::leagueBytes(league));
  EXPECT_EQ(build(8, 0, kOnTeam).entries.size(), 60u);
}

TEST_F(RankingFile, EmptyFileRanksNothing) {
  write({}, std::vector<std::uint8_t>(159, 0));
  // With no entries, the median and the average stay at 0.
  const Ranking r = build(0, 0, kOnTeam);
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(r.median, 0);
  EXPECT_EQ(r.average, 0);
}

// ---- the typed rating and its write-back

TEST(ReadTypedNumber, ReadsAnUnsignedNumber) {
  const std::optional<std::uint16_t> none;
  // Leading blanks and tabs are skipped and a sign is refused. Digits are read up to the first
  // non-digit and saturate at 65535, so "0150" reads as 150. Blanks alone, or a non-digit first,
  // give no value.
  const std::vector<std::pair<const char*, std::optional<std::uint16_t>>> cases{
      {"", none},    {"abc", none},  {"-5", none},  {"+5", none},      {"  42", 42},  {"\t7", 7},
      {"42abc", 42}, {"0150", 150},  {"300", 300},  {"65535", 65535},  {"65536", 65535}, {"99999999999", 65535},
      {"   ", none}, {"5", 5},       {"a5", none},  {" \t 0", 0},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(ReadTypedNumber(text), want) << '"' << text << '"';
}

class WriteBack : public RankingFile {
 protected:
  void SetUp() override {
    league_ = fixtures::sampleLeague(12, 5);
    fixtures::setNumber(league_[7], 2);  // claims another record's place
    // Three trailing bytes form a partial record after the twelve whole ones.
    write(league_, {9, 9, 9});
    before_ = fixtures::readFile(path());
  }
  std::vector<std::uint8_t> before_;
};

TEST_F(WriteBack, ChangesOnlyTheOneRatingByteOfTheRecordAtItsIndex) {
  // Typed values 0 to 19 store 20, and 100 or more store 99. Record 7 carries number 2, yet the
  // byte written is the one at index 7.
  const std::vector<std::pair<unsigned, int>> cases{{0, 20}, {5, 20}, {20, 20}, {55, 55}, {99, 99}, {150, 99}, {65535, 99}};
  for (const auto& [typed, stored] : cases) {
    WriteRating(file_, 7, 13, typed);
    // The write also leaves the file back at offset 0.
    EXPECT_EQ(file_.tell(), 0);
    auto want = before_;
    want[7 * kRecordSize + kRatingOffset + 13] = static_cast<std::uint8_t>(stored);
    EXPECT_EQ(fixtures::readFile(path()), want) << "typed " << typed;
  }
}

TEST_F(WriteBack, NoSlotWritesNothing) {
  // Slots -1 and 20 lie outside 0 to 19, so neither writes anything and neither throws.
  for (int slot : {-1, 20}) WriteRating(file_, 7, slot, 50);
  EXPECT_EQ(fixtures::readFile(path()), before_);
}

TEST_F(WriteBack, RecordOutsideTheFileIsRefusedAndTheFileStaysAtItsStart) {
  PlayerRecord r;
  // One record is read first so the file is not at its start. The write then aims at index 12, the
  // partial record, and must throw and rewind to 0.
  file_.readNext(r);
  EXPECT_THROW(WriteRating(file_, 12, 0, 50), FileError);
  EXPECT_EQ(file_.tell(), 0);
  EXPECT_EQ(fixtures::readFile(path()), before_);
}

TEST_F(WriteBack, LockHeldFromTheReadToTheWriteAndNoLonger) {
  test::WriterAtEachRead writer(path().string());
  ASSERT_TRUE(writer.opened);
  {
    SystemCallsOverride installed(writer);
    WriteRating(file_, 7, 13, 60);
  }
  EXPECT_GT(writer.reads, 0);
  // By the writer's counts, every read made while WriteRating ran found the other handle locked
  // out.
  EXPECT_EQ(writer.lockedOut, writer.reads);
  auto want = before_;
  want[7 * kRecordSize + kRatingOffset + 13] = 60;
  EXPECT_EQ(fixtures::readFile(path()), want);
  {
    PlayerFile::WriteLock held(writer.other);  // free between commands; now taken
    // With the lock taken by the other handle, the write must throw FileError, rewind, and leave
    // the bytes as they were.
    EXPECT_THROW(WriteRating(file_, 7, 13, 70), FileError);
    EXPECT_EQ(file_.tell(), 0);
  }
  EXPECT_EQ(fixtures::readFile(path()), want);
}

// ---- the order

std::vector<RankEntry> entriesWith(const std::vector<int>& ratings) {
  // index holds the input position, so sort results can be compared as index sequences.
  std::vector<RankEntry> out(ratings.size());
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    out[i].index = static_cast<std::uint32_t>(i);
    out[i].rating = static_cast<std::uint8_t>(ratings[i]);
  }
  return out;
}

// Small values at the even places and large ones at the odd places, each half falling:
// every chain is in order until the gap reaches 1, where the large ones creep forward one
// place per pass.
std::vector<int> adversarial(std::size_t n) {
  std::vector<int> r(n);
  // For n = 4 this gives 100, 230, 50, 180.
  for (std::size_t p = 0; p < n; ++p) r[p] = p % 2 == 0 ? 100 - static_cast<int>(p * 100 / n) : 255 - static_cast<int>(p * 100 / n);
  return r;
}

TEST(SortBestFirst, AgreesWithTheLiteralPasses) {
  std::mt19937 rng(42);
  // Sizes run from 0 to 11, sit on either side of powers of two, and include the odd 3001.
  const std::vector<std::size_t> sizes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 31, 33, 64, 100, 127, 128, 255, 1000, 2048, 3001};
  for (std::size_t n : sizes) {
    std::vector<std::pair<const char*, std::vector<int>>> inputs;
    auto random = [&](int spread) {
      std::vector<int> r(n);
      for (auto& v : r) v = static_cast<int>(rng() % static_cast<unsigned>(spread));
      return r;
    };
    inputs.emplace_back("random", random(256));
    // Only ratings 0, 1 and 2, so nearly every entry ties.
    inputs.emplace_back("few values", random(3));
    inputs.emplace_back("all equal", std::vector<int>(n, 50));
    std::vector<int> rising(n);
    // Rising ratings within 0 to 255, the reverse of best-first order.
    for (std::size_t i = 0; i < n; ++i) rising[i] = static_cast<int>(i * 256 / (n + 1));
    inputs.emplace_back("rising", rising);
    inputs.emplace_back("adversarial", adversarial(n));
    for (const auto& [what, ratings] : inputs) {
      auto fast = entriesWith(ratings);
      // Both start from the same order, so any difference lies in the sort itself, including where
      // ties land.
      auto oracle = fast;
      SortBestFirst(fast);
      test::literalShellPasses(oracle);
      std::vector<std::uint32_t> got, want;
      for (const auto& e : fast) got.push_back(e.index);
      for (const auto& e : oracle) want.push_back(e.index);
      EXPECT_EQ(got, want) << what << ", " << n << " entries";
    }
  }
}

// ---- the rank text

TEST(RankText, Table) {
  // 1004 rounds down and 1005 up; 9995 and 99950 carry into the next power. The largest uint64
  // checks the rounding at the top of the range.
  const std::vector<std::pair<std::uint64_t, const char*>> cases{
      {1, "1."},
      {9, "9."},
      {10, "10."},
      {99, "99."},
      {100, "100"},
      {101, "101"},
      {999, "999"},
      {1000, "1.e+003"},
      {1004, "1.e+003"},
      {1005, "1.01e+003"},
      {1100, "1.1e+003"},
      {1234, "1.23e+003"},
      {1235, "1.24e+003"},
      {9994, "9.99e+003"},
      {9995, "1.e+004"},
      {10049, "1.e+004"},
      {10050, "1.01e+004"},
      {32767, "3.28e+004"},
      {99949, "9.99e+004"},
      {99950, "1.e+005"},
      {100000, "1.e+005"},
      {123456789, "1.23e+008"},
      {18446744073709551615ull, "1.84e+019"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(RankText(n), text) << n;
  // Every rank up to 200000 must also agree with independentRankText.
  for (std::uint64_t n = 1; n <= 200000; ++n) ASSERT_EQ(RankText(n), independentRankText(n)) << n;
}

}  // namespace
}  // namespace tav
