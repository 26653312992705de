/*
 * Tests the adjustment pass and its preview against the result that test::expectedPass computes on
 * its own, for every case from passCases. Each test writes a league into a temporary directory,
 * opens it as a PlayerFile, compares the bytes on disk afterwards and checks that the file is left
 * at position 0. The parameterized suites run the pass three times in a row, or list a preview and
 * then write it. The other tests cover the 20 to 99 clamp and the table from form boxes to
 * position codes. They also install WriterAtEachRead as a SystemCallsOverride to inject trouble: a
 * file cut short, a shrunk file that refuses a rewrite, the write lock, and another program's
 * write.
 */
#include "adjust/core/adjustment.h"

#include "adjust/core/pass_preview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fixtures.h"
#include "pass_cases.h"
#include "writer_at_each_read.h"

namespace tav::test {
// Names the case in GoogleTest's messages rather than dumping its bytes.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }
}  // namespace tav::test

namespace tav {
namespace {

using test::Bytes;
using test::PassCase;
namespace fx = fixtures;

// Entry field -> member, straight from the form's table of members.
const std::map<int, std::int16_t Amounts::*> kFieldMember{
    {1000, &Amounts::m_addPositionRating}, {1002, &Amounts::m_addAthletic},    {1003, &Amounts::m_addFitness},
    {1004, &Amounts::m_addInjury},         {1005, &Amounts::m_addExperience},  {1006, &Amounts::m_addSpeed},
    {1007, &Amounts::m_addQuickness},      {1008, &Amounts::m_addHands},       {1009, &Amounts::m_addFumble},
    {1011, &Amounts::m_addPassBlock},      {1012, &Amounts::m_addRunBlock},    {1013, &Amounts::m_addTackling},
    {1014, &Amounts::m_addPassRush},       {1015, &Amounts::m_addRushing},     {1016, &Amounts::m_addPassing},
    {1017, &Amounts::m_addFightBlock},     {1034, &Amounts::m_addPressure},    {1035, &Amounts::m_addRollRight},
    {1036, &Amounts::m_addReadCoverage},   {1037, &Amounts::m_addRollLeft},    {1038, &Amounts::m_addRoutes},
    {1039, &Amounts::m_addToughYards},     {1040, &Amounts::m_addSnap},        {1041, &Amounts::m_addManCover},
    {1042, &Amounts::m_addZoneCover},      {1043, &Amounts::m_addIntercept},   {1044, &Amounts::m_addKickLength},
    {1045, &Amounts::m_addKickHangTime},   {1046, &Amounts::m_addKickAccuracy}, {1047, &Amounts::m_addOnside},
    {1048, &Amounts::m_addPuntDistance},   {1049, &Amounts::m_addPuntHangTime}, {1050, &Amounts::m_addPuntAccuracy},
    {1051, &Amounts::m_addPuntRelease}};

// map::at throws std::out_of_range for a field number missing from kFieldMember, so a wrong number
// in a case fails the test instead of being dropped; each value is narrowed to 16 bits.
Amounts amountsOf(const std::map<int, int>& typed) {
  Amounts a;
  for (const auto& [field, value] : typed) a.*kFieldMember.at(field) = static_cast<std::int16_t>(value);
  return a;
}

// Sets a 1 at the position code that test::positionOfBox gives for each ticked box; a box listed
// twice sets the same slot again.
PositionFlags flagsOf(const std::vector<int>& ticked) {
  PositionFlags f{};
  for (int box : ticked) f[static_cast<std::size_t>(test::positionOfBox(box))] = 1;
  return f;
}

// Copies record `index` out of the file bytes, kRecordSize bytes starting at index * kRecordSize;
// the bytes must reach that far, since copy_n does not check.
PlayerRecord recordAt(const Bytes& file, std::size_t index) {
  PlayerRecord::Bytes bytes;
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(index * kRecordSize), kRecordSize, bytes.begin());
  return PlayerRecord(bytes);
}

class AdjustmentPass : public ::testing::TestWithParam<PassCase> {};

// Three passes check that each pass builds on the last: `expected` is advanced by expectedPass
// before every pass, so pass 2 must equal two applications of the adjustment and pass 3 three.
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
    const Bytes before = expected;
    // expectedPass rewrites `expected` in place and returns how many records it edited, which the
    // pass's `edited` must equal.
    const std::int64_t count = test::expectedPass(expected, c.ticked, c.typed);
    // The second pass hands its changes over first, as when a history is kept.
    std::optional<ChangeList> handed;
    ChangeRecorder hand;
    // Only pass 2 gets a beforeWrite hook, so passes 1 and 3 also cover a pass run with an empty
    // ChangeRecorder.
    if (pass == 2) hand.beforeWrite = [&](const ChangeList& changes) { handed = changes; };
    EXPECT_EQ(RunAdjustmentPass(file, flagsOf(c.ticked), amountsOf(c.typed), hand).edited, count) << "pass " << pass;
    EXPECT_EQ(file.tell(), 0) << "the pass leaves the file at its start";
    const Bytes now = fx::readFile(path);
    ASSERT_EQ(now, expected) << "pass " << pass;
    // Compared against `original` rather than `before`: across all passes no byte outside the
    // ratings may change, and the empty string stands for no difference.
    EXPECT_EQ(test::differenceOutsideRatings(original, now), "");
    if (pass == 2) {
      // The list handed over must equal the ratings that differ between the file's bytes before
      // and after this pass; an empty list means nothing may be handed over.
      const std::vector<RatingChange> differences = fx::ratingsChanged(before, now);
      EXPECT_EQ(handed.has_value(), !differences.empty()) << "handed over when, and only when, a rating changes";
      if (handed) {
        EXPECT_EQ(handed->changes(), differences);
      }
    }
  }
}

// Each case's name becomes its test name, so case names must be unique and made only of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, AdjustmentPass, ::testing::ValuesIn(test::passCases()),
                         [](const auto& info) { return info.param.name; });

// The preview lists the ratings that differ between the league and the independent result,
// and its write makes exactly that result.
class Preview : public ::testing::TestWithParam<PassCase> {};

TEST_P(Preview, ListsAndWritesWhatThePassWould) {
  const PassCase& c = GetParam();
  fx::TempDir dir;
  const auto path = dir / "player.lge";
  const Bytes original = fx::leagueBytes(c.records, c.trailing);
  fx::writeFile(path, original);
  Bytes expected = original;
  // The result is computed on a copy, so `original` still matches the file on disk for the checks
  // on the listing.
  const std::int64_t count = test::expectedPass(expected, c.ticked, c.typed);
  const std::vector<RatingChange> differences = fx::ratingsChanged(original, expected);

  // The preview reads through a LeagueReader, and the check after the listing confirms that the
  // file is unchanged.
  LeagueReader league(path.string());
  const PassPreview preview(league, flagsOf(c.ticked), amountsOf(c.typed));
  EXPECT_EQ(preview.result().edited, count);
  EXPECT_EQ(preview.changes(), differences);
  // Each listed change carries the player as read before any change, which must equal that record
  // in the original bytes.
  for (const RatingChange& change : preview.changes())
    EXPECT_EQ(preview.playerAt(change.record), recordAt(original, change.record));
  EXPECT_EQ(fx::readFile(path), original) << "listing writes nothing";

  PlayerFile file;
  ASSERT_TRUE(file.open(path.string()));
  std::optional<ChangeList> handed;
  // The write goes through a PlayerFile opened after the preview was built, with a hook that keeps
  // what is handed over.
  const auto written = preview.write(file, {.beforeWrite = [&](const ChangeList& changes) { handed = changes; }});
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->edited, count);
  EXPECT_EQ(fx::readFile(path), expected);
  EXPECT_EQ(handed.has_value(), !differences.empty());
  EXPECT_EQ(file.tell(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Preview, ::testing::ValuesIn(test::passCases()),
                         [](const auto& info) { return info.param.name; });

// What another program did between the preview and its "Make Changes": a league that plans
// other changes now is left alone; one whose plan stayed the same gets it.
TEST(Preview, WritesNothingWhenTheLeagueChangedSince) {
  // `meanwhile` edits the in-memory records between the preview and the write, and `written` says
  // whether the preview's plan must still be written.
  struct Case {
    const char* what;
    std::function<void(std::vector<PlayerRecord>&)> meanwhile;
    bool written;
  };
  const std::vector<Case> cases{
      {"a listed rating changed", [](auto& league) { fx::setRatingRaw(league[1], 5, 61); }, false},
      {"a player moved into a ticked position", [](auto& league) { fx::setPosition(league[2], 4); }, false},
      {"a listed player moved out of them", [](auto& league) { fx::setPosition(league[1], 0); }, false},
      {"a rating the pass leaves alone changed", [](auto& league) { fx::setRatingRaw(league[1], 9, 33); }, true},
      {"another position's player changed", [](auto& league) { fx::setRatingRaw(league[2], 5, 33); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fx::TempDir dir;
    const auto path = dir / "player.lge";
    // Records 0 and 1 are built with position code 4, the only code ticked here (box 1010), and
    // record 2 with code 0, so +5 speed plans one change for each of the first two.
    std::vector<PlayerRecord> league{fx::makeRecord(0, 4, "A", "B", 50), fx::makeRecord(1, 4, "C", "D", 60),
                                     fx::makeRecord(2, 0, "E", "F", 70)};
    fx::writeFile(path, fx::leagueBytes(league));
    Amounts speed;
    speed.m_addSpeed = 5;
    const PositionFlags qb = flagsOf({1010});
    LeagueReader reader(path.string());
    const PassPreview preview(reader, qb, speed);
    ASSERT_EQ(preview.changes().size(), 2u);

    // The edit is made on the records in memory and the whole league is then written again, so
    // only the edited record differs from what the preview read.
    c.meanwhile(league);
    const Bytes changed = fx::leagueBytes(league);
    fx::writeFile(path, changed);
    PlayerFile file;
    ASSERT_TRUE(file.open(path.string()));
    bool recorded = false;
    const auto written = preview.write(file, {.beforeWrite = [&](const ChangeList&) { recorded = true; }});
    EXPECT_EQ(written.has_value(), c.written);
    EXPECT_EQ(recorded, c.written);
    Bytes expected = changed;
    // When the plan is written, the expected bytes are the changed file with each listed new value
    // placed at record * kRecordSize + kRatingOffset + slot; otherwise the changed file must come
    // back untouched.
    if (c.written)
      for (const RatingChange& change : preview.changes())
        expected[change.record * kRecordSize + kRatingOffset + change.slot] = change.newValue;
    EXPECT_EQ(fx::readFile(path), expected);
  }
}

// Each case traces a rating plus an amount through the clamp: 25 - 30 = -5 becomes 20, 255 - 200 =
// 55 stays, and a raw 0 or 150 with no amount is pulled to 20 or 99. Field 1000 supplies the
// amount.
TEST(ApplyAdjustments, HoldsEveryRatingWithin20To99) {
  struct Case {
    int rating, amount, result;
  };
  for (const Case c : {Case{25, -30, 20}, Case{60, 200, 99}, Case{50, 300, 99}, Case{50, -10, 40}, Case{95, 10, 99},
                       Case{30, -32768, 20}, Case{0, 0, 20}, Case{5, 0, 20}, Case{150, 0, 99}, Case{255, 0, 99},
                       Case{255, -200, 55}, Case{0, 40, 40}}) {
    PlayerRecord r = fx::makeRecord(0, 0, "A", "B", 50);
    fx::setRatingRaw(r, 0, static_cast<std::uint8_t>(c.rating));
    ApplyAdjustments(r, 0, amountsOf({{1000, c.amount}}));
    EXPECT_EQ(r.rating(0), c.result) << c.rating << " + " << c.amount;
  }
  PlayerRecord r = fx::makeRecord(0, 0);
  // A second argument of 17 throws std::out_of_range instead of being ignored.
  EXPECT_THROW(ApplyAdjustments(r, 17, Amounts{}), std::out_of_range);
}

// Checks both ways round: each box's form entry names its code and member, and ticking only that
// member sets only that code's flag.
TEST(ComputePositionFlags, FollowsTheCodeOfEachBox) {
  // code -> member, in code order; code 17 has no box.
  const std::array<std::int16_t PositionChecks::*, 17> byCode{
      &PositionChecks::m_posC,  &PositionChecks::m_posG,   &PositionChecks::m_posT,   &PositionChecks::m_posTE,
      &PositionChecks::m_posQB, &PositionChecks::m_posRB,  &PositionChecks::m_posFB,  &PositionChecks::m_posWR,
      &PositionChecks::m_posP,  &PositionChecks::m_posK,   &PositionChecks::m_posDT,  &PositionChecks::m_posDE,
      &PositionChecks::m_posOLB, &PositionChecks::m_posMLB, &PositionChecks::m_posCB, &PositionChecks::m_posSS,
      &PositionChecks::m_posFS};
  // code -> the number of its check box on the form.
  const std::array<int, 17> boxByCode{1021, 1022, 1023, 1024, 1010, 1018, 1019, 1020, 1025,
                                      1026, 1028, 1027, 1030, 1029, 1031, 1033, 1032};
  for (std::size_t code = 0; code < byCode.size(); ++code) {
    const FormField* box = findFormField(boxByCode[code]);
    ASSERT_NE(box, nullptr) << "code " << code;
    EXPECT_EQ(box->position, static_cast<int>(code));
    EXPECT_EQ(box->check, byCode[code]) << "code " << code;
    PositionChecks checks;
    checks.*byCode[code] = 1;
    PositionFlags expected{};
    expected[code] = 1;
    EXPECT_EQ(ComputePositionFlags(checks), expected) << "code " << code;
  }
  // Even with every box ticked, flag 17 stays 0, since no box carries code 17.
  PositionChecks all;
  for (auto m : byCode) all.*m = 1;
  EXPECT_EQ(ComputePositionFlags(all)[17], 0);
}

class ShortenedFile : public ::testing::Test {
 protected:
  void SetUp() override { use(test::onePerPosition(10)); }  // 17 records, every one edited
  void use(const std::vector<PlayerRecord>& records) {
    original = fx::leagueBytes(records);
    fx::writeFile(path, original);
    file.close();
    ASSERT_TRUE(file.open(path.string()));
  }
  // The first `n` records as the pass makes them, then the original bytes up to `length`.
  Bytes firstEdited(std::size_t n, std::size_t length) const {
    // Records are 160 bytes here, so n records end at byte n * 160. The pass is recomputed on just
    // those records, then the untouched original bytes are appended up to `length`, which may end
    // inside a record.
    Bytes edited(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(n * 160));
    test::expectedPass(edited, test::allCheckBoxes(), typed);
    edited.insert(edited.end(), original.begin() + static_cast<std::ptrdiff_t>(edited.size()),
                  original.begin() + static_cast<std::ptrdiff_t>(length));
    return edited;
  }
  PassResult pass(const ChangeRecorder& recorder = {}) {
    return RunAdjustmentPass(file, flagsOf(test::allCheckBoxes()), amountsOf(typed), recorder);
  }
  // A fatal assertion inside a helper returns only from the helper, so a failed truncate does not
  // stop the test itself.
  void shorten(off_t to) const { ASSERT_EQ(::truncate(path.c_str(), to), 0); }

  fx::TempDir dir;
  std::filesystem::path path = dir / "player.lge";
  Bytes original;
  PlayerFile file;
  // The amounts mix signs and sizes, from -30 to +70, so every edited record changes in several
  // rating slots.
  std::map<int, int> typed{{1000, 12}, {1013, -30}, {1040, 40}, {1043, -9}, {1051, 70}};
};

TEST_F(ShortenedFile, ShortRecordEndsThePassUnwritten) {
  // Record 6 is cut in the middle before the pass reads it; records 1..5 are edited, nothing grows.
  test::WriterAtEachRead other(path.string());
  // At the first read the file is cut to 5 * 160 + 70 bytes, five whole records and 70 bytes of
  // the sixth, so five of the 17 are edited and 12 are reported as not reached.
  other.atRead = [&](int read, off_t) {
    if (read == 1) shorten(5 * 160 + 70);
  };
  PassResult result;
  {
    // The override lives only in this scope, so the checks below read the file through the real
    // system calls.
    SystemCallsOverride installed(other);
    result = pass();
  }
  EXPECT_EQ(result.edited, 5);
  EXPECT_EQ(result.notReached, 12u);
  EXPECT_EQ(fx::readFile(path), firstEdited(5, 5 * 160 + 70));
  EXPECT_EQ(file.tell(), 0);
}

TEST_F(ShortenedFile, FailedRewriteEndsThePassKeepingEarlierRecords) {
  // Each edited player stands apart, between players of no position, so that each is written
  // on his own. The file shrinks between the read of the fourth and his rewrite: the file
  // layer refuses, and the three before him stay written.
  std::vector<PlayerRecord> spaced;
  // Each of the 17 players is followed by 19 records with no position, so player k starts at
  // record 20 * k, byte 20 * k * 160.
  for (const PlayerRecord& r : test::onePerPosition(10)) {
    spaced.push_back(r);
    for (int k = 0; k < 19; ++k) spaced.push_back(fx::makeRecord(0, 17));
  }
  use(spaced);
  test::WriterAtEachRead other(path.string());
  other.atRead = [&](int, off_t at) {
    // When the read reaches the fourth player, at byte 3 * 20 * 160 = 9600, the file is cut 20
    // bytes into his record, so his rewrite is refused after three have been written.
    if (at == 3 * 20 * 160) shorten(3 * 20 * 160 + 20);
  };
  {
    SystemCallsOverride installed(other);
    EXPECT_THROW(pass(), FileError);
  }
  // firstEdited(60, ...) recomputes records 0 to 59, which hold the three players rewritten before
  // the failure, and keeps the cut file's length.
  EXPECT_EQ(fx::readFile(path), firstEdited(3 * 20, 3 * 20 * 160 + 20));
  EXPECT_EQ(file.tell(), 0);
}

TEST(AdjustmentPassLock, HeldFromTheFirstReadToTheLastWriteAndNoLonger) {
  fx::TempDir dir;
  const auto path = dir / "player.lge";
  const Bytes original = fx::leagueBytes(test::onePerPosition(10));
  fx::writeFile(path, original);
  PlayerFile file;
  ASSERT_TRUE(file.open(path.string()));
  test::WriterAtEachRead writer(path.string());
  ASSERT_TRUE(writer.opened);
  const std::map<int, int> typed{{1000, 5}, {1040, -3}};
  Bytes once = original;
  test::expectedPass(once, test::allCheckBoxes(), typed);
  {
    SystemCallsOverride installed(writer);
    EXPECT_EQ(RunAdjustmentPass(file, flagsOf(test::allCheckBoxes()), amountsOf(typed)).edited, 17);
  }
  EXPECT_GT(writer.reads, 0);
  // Every read found the lock held by the pass, so no other writer got in at any point while the
  // pass ran.
  EXPECT_EQ(writer.lockedOut, writer.reads) << "no other writer gets in between two reads";
  // Holding the write lock through the other handle makes the next pass throw FileError, leaving
  // the file at the result of the one earlier pass.
  PlayerFile::WriteLock taken(writer.other);  // free between commands; taken now

  EXPECT_THROW(RunAdjustmentPass(file, flagsOf(test::allCheckBoxes()), amountsOf(typed)), FileError);
  EXPECT_EQ(fx::readFile(path), once) << "kept out, the pass writes nothing";
  EXPECT_EQ(file.tell(), 0);
}

TEST_F(ShortenedFile, ChangesHandedOverFirstFollowTheSameRulesForAFailure) {
  std::vector<ChangeList> handed;
  const ChangeRecorder hand{.beforeWrite = [&](const ChangeList& c) { handed.push_back(c); }};
  const auto changedRecords = [&] {
    std::set<std::uint32_t> records;
    for (const RatingChange& c : handed.at(0).changes()) records.insert(c.record);
    return records;
  };

  // The first reading fails in its second block of records: the records of the first are
  // written all the same, and they are all that was handed over.
  use(fx::sampleLeague(1500, 4));
  test::WriterAtEachRead failing(path.string());
  failing.failAt = [](int read, off_t at) { return read == 2 && at > 0; };
  {
    SystemCallsOverride installed(failing);
    EXPECT_THROW(pass(hand), FileError);
  }
  EXPECT_EQ(fx::readFile(path), firstEdited(1024, original.size()));
  // The highest record handed over lies below 1024: nothing from the block that failed was handed
  // over.
  EXPECT_LT(*changedRecords().rbegin(), 1024u);
  EXPECT_EQ(file.tell(), 0);

  // Another program writes record 3 between the planning and the writing: the pass stops
  // before it.
  use(test::onePerPosition(10));
  handed.clear();
  test::WriterAtEachRead other(path.string());
  other.atRead = [&](int read, off_t) {
    // At the second read another writer sets record 2's first rating to 77, so the pass, which
    // planned from the old value, must stop with an error naming record 2.
    if (read == 2) other.writeRating(2, 0, 77);
  };
  {
    SystemCallsOverride installed(other);
    try {
      pass(hand);
      ADD_FAILURE() << "written over another program's change";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("record 2 was changed by another program"), std::string::npos) << e.what();
    }
  }
  // Records 0 and 1 stay edited and record 2 keeps the other program's 77, yet all 17 planned
  // records were handed over before the first write.
  Bytes expected = firstEdited(2, original.size());
  expected[2 * kRecordSize + kRatingOffset] = 77;
  EXPECT_EQ(fx::readFile(path), expected);
  EXPECT_EQ(changedRecords().size(), 17u);

  // Refused before the first write: nothing is written.
  fx::writeFile(path, original);
  // A hook that throws stops the pass before any write, and an exception of the hook's own type
  // reaches the caller.
  EXPECT_THROW(pass({.beforeWrite = [](const ChangeList&) { throw std::runtime_error("no"); }}), std::runtime_error);
  EXPECT_EQ(fx::readFile(path), original);
  EXPECT_EQ(file.tell(), 0);
}

TEST_F(ShortenedFile, ClosedFileFailsBeforeAnything) {
  // A pass on a closed file throws FileError and leaves the bytes that SetUp wrote.
  file.close();
  EXPECT_THROW(pass(), FileError);
  EXPECT_EQ(fx::readFile(path), original);
}

}  // namespace
}  // namespace tav
