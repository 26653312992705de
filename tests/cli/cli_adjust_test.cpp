/*
 * Checks the adjust command against a model written out in this file. kFeeds says which amount
 * option feeds which rating slot for which position codes, and adjusted() applies those amounts to
 * a copy of the records and rebuilds the league bytes. Each test writes a league file through the
 * fixture and runs the CLI with arguments from adjustArgs. It then compares the file's bytes with
 * the model's and the JSON report with the bytes that actually changed. Other tests cover the
 * integer rule for amounts, usage errors, dry runs, files too short to hold a record, and the
 * file-name open rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "cli_test_support.h"

namespace tav::test {
namespace {

using fixtures::makeRecord;
using fixtures::readFile;

// What the form's fields feed, written out here from the form's description rather than
// taken from the code under test: option, slot, position codes that receive it.
struct Feed {
  // Long option name without the leading dashes, as adjustArgs prefixes them.
  std::string option;
  // Rating slot index, 0..19, matching the loop in adjusted().
  int slot;
  std::set<int> positions;
};
// The 17 position codes; any other position byte is treated as no position.
const std::set<int> kAll{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Slots 16..19 are shared, and the position decides the option: slot 16 is pressure for 4, routes
// for 3, 5, 6 and 7, snap for 0..2, man-cover for 10..16, kick-length for 9 and punt-distance for
// 8. No slot and position pair appears in two entries.
const std::vector<Feed> kFeeds{
    {"position-rating", 0, kAll}, {"athletic", 1, kAll},   {"fitness", 2, kAll},      {"injury", 3, kAll},
    {"experience", 4, kAll},      {"speed", 5, kAll},      {"quickness", 6, kAll},    {"hands", 7, kAll},
    {"fumble", 8, kAll},          {"rushing", 9, kAll},    {"passing", 10, kAll},     {"pass-block", 11, kAll},
    {"run-block", 12, kAll},      {"tackling", 13, kAll},  {"pass-rush", 14, kAll},   {"fight-block", 15, kAll},
    {"pressure", 16, {4}},        {"read-coverage", 17, {4}}, {"roll-right", 18, {4}}, {"roll-left", 19, {4}},
    {"routes", 16, {3, 5, 6, 7}}, {"tough-yards", 17, {3, 5, 6, 7}}, {"snap", 16, {0, 1, 2}},
    {"man-cover", 16, {10, 11, 12, 13, 14, 15, 16}}, {"zone-cover", 17, {10, 11, 12, 13, 14, 15, 16}},
    {"intercept", 18, {12, 13, 14, 15, 16}},
    {"kick-length", 16, {9}},     {"kick-accuracy", 17, {9}}, {"kick-hang-time", 18, {9}}, {"onside", 19, {9}},
    {"punt-distance", 16, {8}},   {"punt-accuracy", 17, {8}}, {"punt-hang-time", 18, {8}}, {"punt-release", 19, {8}},
};

// The expected league after a pass: amounts added on whole integers, then held within 20..99.
std::vector<std::uint8_t> adjusted(std::vector<PlayerRecord> recs, const std::set<int>& ticked,
                                   const std::map<std::string, int>& amounts, const std::vector<std::uint8_t>& trailing) {
  // recs is taken by value, so callers keep their original records to compare "before" bytes
  // against.
  for (auto& r : recs) {
    const int p = r.position();
    // Unticked players are skipped whole, so their out-of-range bytes survive, such as recs[17]
    // slot 0 = 0.
    if (!ticked.count(p)) continue;
    // Every slot of a ticked player is rewritten, including slots no amount feeds, so stored
    // values come into range: 150 becomes 99 and 0 becomes 20.
    for (int s = 0; s < 20; ++s) {
      int v = r.rating(s);
      // Because each slot and position pair has at most one feed, this adds at most one amount.
      for (const auto& f : kFeeds)
        if (f.slot == s && f.positions.count(p) && amounts.count(f.option)) v += amounts.at(f.option);
      // The clamp is done on int before narrowing, so 30 + (-32768) gives 20 instead of wrapping.
      fixtures::setRatingRaw(r, s, static_cast<std::uint8_t>(std::clamp(v, 20, 99)));
    }
  }
  // Trailing bytes after the records are kept as given, so they must come through the pass
  // unchanged.
  return fixtures::leagueBytes(recs, trailing);
}

// The output is asked for as JSON so the tests can read each change.
std::vector<std::string> adjustArgs(const std::string& path, const std::string& positions,
                                    const std::map<std::string, int>& amounts) {
  std::vector<std::string> args{"adjust", path, "--positions", positions, "--format", "json"};
  // The "--name=value" form keeps a negative amount from being taken as an option. Options come
  // out in the map's sorted order.
  for (const auto& [name, value] : amounts) args.push_back("--" + name + "=" + std::to_string(value));
  return args;
}

// One player of every position, then players whose position byte is no position.
std::vector<PlayerRecord> everyPosition() {
  std::vector<PlayerRecord> recs;
  // For the first 17 records the record number equals the position code, which the tests rely on
  // when checking "record".
  for (int p = 0; p < 17; ++p) recs.push_back(makeRecord(static_cast<std::uint16_t>(p), static_cast<std::uint8_t>(p)));
  // Values 17 and up and negative bytes are all outside 0..16, so these four players are never
  // edited.
  for (std::int8_t stray : {17, 127, -128, -1}) {
    // Record numbers continue at 17..20; position 0 is then overwritten by the stray byte.
    recs.push_back(makeRecord(static_cast<std::uint16_t>(recs.size()), 0));
    fixtures::setPosition(recs.back(), stray);
  }
  return recs;
}

TEST_F(CliFileTest, EachAmountOptionFeedsItsSlotsOfItsPositions) {
  const auto recs = everyPosition();
  for (const auto& f : kFeeds) {
    SCOPED_TRACE(f.option);
    // Each feed gets a freshly written file, so every run starts from the same records.
    const auto path = league("player01.lge", recs);
    auto r = runCli(adjustArgs(path, "C,G,T,TE,QB,RB,FB,WR,P,K,DT,DE,OLB,MLB,CB,SS,FS", {{f.option, 7}}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(path), adjusted(recs, kAll, {{f.option, 7}}, {}));
    const Json j = parseJson(r.out);
    // 17, not 21: the four stray-position players are not counted.
    EXPECT_EQ(j.at("players_edited"), 17);
    // One change per receiving position, since each option feeds one slot. Snap, for example,
    // gives 3 changes.
    ASSERT_EQ(j.at("changes").size(), f.positions.size());
    for (const auto& c : j.at("changes")) {
      EXPECT_EQ(keys(c), (std::vector<std::string>{"record", "name", "position", "slot", "rating", "old", "new"}));
      EXPECT_TRUE(f.positions.count(c.at("record").get<int>()));
      EXPECT_EQ(c.at("slot"), f.slot);
      // The test expects every fixture rating to start at 50, so amount 7 gives 57.
      EXPECT_EQ(c.at("old"), 50);
      EXPECT_EQ(c.at("new"), 57);
    }
  }
}

TEST_F(CliFileTest, AdjustHoldsRatingsAndEditsOnlyTickedPositions) {
  auto recs = everyPosition();
  // Stored values outside 20..99 come into range at the first pass, even with amount 0.
  fixtures::setRatingRaw(recs[4], 2, 0);
  fixtures::setRatingRaw(recs[4], 3, 5);
  fixtures::setRatingRaw(recs[4], 4, 150);
  fixtures::setRatingRaw(recs[4], 17, 255);
  fixtures::setRatingRaw(recs[10], 19, 19);
  fixtures::setRatingRaw(recs[17], 0, 0);  // no position: never written
  // The amounts' arithmetic on whole integers.
  fixtures::setRatingRaw(recs[4], 5, 25);   // speed -30 gives 20
  fixtures::setRatingRaw(recs[4], 6, 60);   // quickness 200 gives 99
  fixtures::setRatingRaw(recs[4], 7, 50);   // hands 300 gives 99
  fixtures::setRatingRaw(recs[4], 8, 50);   // fumble -10 gives 40
  fixtures::setRatingRaw(recs[4], 9, 95);   // rushing 10 gives 99
  fixtures::setRatingRaw(recs[4], 10, 30);  // passing -32768 gives 20
  fixtures::setStatus(recs[10], 4);         // free agents and unrankable players alike
  fixtures::setRankable(recs[11], 0);
  // Trailing bytes after the last record, which the pass must leave in place.
  const std::vector<std::uint8_t> trailing{7, 7, 7};

  struct Case {
    std::string positions;
    std::set<int> ticked;
    std::map<std::string, int> amounts;
    int edited;
  };
  // An empty list ticks nothing, and "QB" with no amounts still edits one player by clamping.
  // Position text may be in any case, padded with spaces, a numeric code or a long name.
  const std::vector<Case> cases{
      {"", {}, {{"speed", 5}}, 0},
      {"QB", {4}, {}, 1},
      {"qb", {4}, {{"speed", -30}, {"quickness", 200}, {"hands", 300}, {"fumble", -10}, {"rushing", 10},
                   {"passing", -32768}}, 1},
      {"DT,DE,OLB,CB", {10, 11, 12, 14}, {{"intercept", 9}, {"man-cover", -40}, {"tackling", 99}}, 4},
      {"tightend, 5 ,FB,wr", {3, 5, 6, 7}, {{"routes", 3}, {"tough-yards", -3}, {"tackling", -99}}, 4},
      {"KICKER,PUNTER", {8, 9}, {{"kick-hang-time", 4}, {"punt-hang-time", -4}, {"onside", 49}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.positions);
    // The file is rewritten from the same recs for every case, so the cases do not build on each
    // other.
    const auto path = league("player02.lge", recs, trailing);
    auto r = runCli(adjustArgs(path, c.positions, c.amounts));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto expected = adjusted(recs, c.ticked, c.amounts, trailing);
    EXPECT_EQ(readFile(path), expected);
    const Json j = parseJson(r.out);
    EXPECT_EQ(j.at("players_edited"), c.edited);
    // The reported changes are exactly the bytes that differ.
    const auto before = fixtures::leagueBytes(recs, trailing);
    std::size_t differing = 0;
    // Each change is one byte, so the count of differing bytes must equal the number of changes
    // reported.
    for (std::size_t i = 0; i < before.size(); ++i) differing += before[i] != expected[i];
    EXPECT_EQ(j.at("changes").size(), differing);
    for (const auto& ch : j.at("changes")) {
      // Records are 160 bytes with ratings from byte 48. For example, record 4 slot 5 is at
      // 4*160+48+5 = 693.
      const auto at = ch.at("record").get<std::size_t>() * 160 + 48 + ch.at("slot").get<std::size_t>();
      EXPECT_EQ(ch.at("old"), before[at]);
      EXPECT_EQ(ch.at("new"), expected[at]);
    }
  }
}

TEST_F(CliFileTest, AdjustOfShortFilesEditsNoOne) {
  // An empty file and one 159 bytes long, one short of a record, both hold zero players and must
  // keep their modification time.
  for (const std::vector<std::uint8_t>& trailing : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(159, 1)}) {
    const auto path = league("player03.lge", {}, trailing);
    const auto when = mtime(path);
    auto r = runCli(adjustArgs(path, "QB,C", {{"speed", 3}}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(parseJson(r.out).at("players_edited"), 0);
    expectUntouched(path, trailing, when);
  }
  // One record plus one trailing byte. Even with no amounts the file is rewritten, so the stored
  // value 10 is held within 20..99 as the model says.
  const auto path = league("player04.lge", {makeRecord(0, 4, "JOHN", "SMITH", 10)}, {1});
  auto r = runCli(adjustArgs(path, "QB", {}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(path), adjusted({makeRecord(0, 4, "JOHN", "SMITH", 10)}, {4}, {}, {1}));
}

TEST_F(CliFileTest, AdjustDryRunReportsThePassAndWritesNothing) {
  const auto recs = fixtures::sampleLeague(80, 5);
  const auto path = league("player05.lge", recs, {4, 4});
  const auto bytes = readFile(path);
  const auto when = mtime(path);
  auto args = adjustArgs(path, "QB,RB,FS", {{"speed", 12}, {"intercept", -8}});
  args.push_back("--dry-run");
  // The dry run comes first, so the real run sees the same file and must print the same report.
  auto dry = runCli(args);
  ASSERT_EQ(dry.status, 0) << dry.err;
  expectUntouched(path, bytes, when);
  args.pop_back();
  auto real = runCli(args);
  ASSERT_EQ(real.status, 0) << real.err;
  EXPECT_EQ(dry.out, real.out);
  EXPECT_EQ(readFile(path), adjusted(recs, {4, 5, 16}, {{"speed", 12}, {"intercept", -8}}, {4, 4}));

  // The table form says the same in words.
  args = {"adjust", path, "--positions", "QB", "--speed", "-5", "--dry-run"};
  // Without --format the table form is used; "-5" given as a separate word is still read as the
  // amount.
  auto table = runCli(args);
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("would be edited"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("SPEED"), std::string::npos) << table.out;
}

TEST_F(CliFileTest, AdjustReadsAmountsByTheFormsIntegerRule) {
  struct Case { std::string option, text; int value; };
  // Spaces, a plus sign and leading zeros are accepted. Athletic takes 500 while tackling is
  // limited to -99..99 (see the refusals below).
  const std::vector<Case> accepted{
      {"speed", " 12 ", 12}, {"speed", "+12", 12}, {"speed", "007", 7},  {"speed", "00", 0},
      {"speed", "-32768", -32768}, {"hands", "32767", 32767}, {"tackling", "99", 99}, {"tackling", "-99", -99},
      {"athletic", "500", 500}, {"athletic", "-100", -100},
  };
  const std::vector<PlayerRecord> recs{makeRecord(0, 4, "A", "B", 60)};
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.option + "=" + c.text);
    const auto path = league("player06.lge", recs);
    auto r = runCli({"adjust", path, "--positions", "QB", "--" + c.option + "=" + c.text});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(path), adjusted(recs, {4}, {{c.option, c.value}}, {}));
  }
}

// Every refusal exits with status 2, prints one error line and leaves both the bytes and the
// modification time of the file as they were.
TEST_F(CliFileTest, AdjustRefusesBadInputAndLeavesTheFileAlone) {
  const auto path = league("player07.lge", fixtures::sampleLeague(30, 2));
  const auto bytes = readFile(path);
  const auto when = mtime(path);
  struct Case { std::vector<std::string> extra; std::string message; };
  // "-0" and "+0" are refused even though "00" and "+12" are accepted. "17" is refused because it
  // is no position code.
  const std::vector<Case> cases{
      {{"--positions", "QB", "--speed", "fast"}, "option --speed: \"fast\": Please enter an integer between -32768 and 32767."},
      {{"--positions", "QB", "--speed="}, "option --speed: \"\": Please enter an integer between -32768 and 32767."},
      {{"--positions", "QB", "--speed", "-0"}, "Please enter an integer between -32768 and 32767."},
      {{"--positions", "QB", "--speed", "+0"}, "Please enter an integer between -32768 and 32767."},
      {{"--positions", "QB", "--speed", "1 2"}, "Please enter an integer between -32768 and 32767."},
      {{"--positions", "QB", "--speed", "0x10"}, "Please enter an integer between -32768 and 32767."},
      {{"--positions", "QB", "--speed", "32768"}, "Please enter an integer between -32768 and 32767."},
      {{"--positions", "QB", "--speed", "-32769"}, "Please enter an integer between -32768 and 32767."},
      {{"--positions", "QB", "--tackling", "100"}, "option --tackling: \"100\": Please enter an integer between -99 and 99."},
      {{"--positions", "QB", "--tackling", "-100"}, "Please enter an integer between -99 and 99."},
      {{"--positions", "QB,XX"}, "--positions: unknown position \"XX\""},
      {{"--positions", "17"}, "--positions"},
      {{"--speed", "5"}, "--positions is required"},
      {{"--positions", "QB", "--hangt", "5"}, "unknown option --hangt"},
      {{"--positions", "QB", "--speed", "5", "--speed", "6"}, "given twice"},
      {{"--positions", "QB", "--format", "csv"}, "--format"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"adjust", path};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    SCOPED_TRACE(c.message);
    auto r = runCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    expectOneErrorLine(r);
    expectUntouched(path, bytes, when);
  }
}

TEST_F(CliFileTest, AdjustAppliesTheOpenRulesAndNeverCreates) {
  const std::vector<PlayerRecord> recs{makeRecord(0, 4)};
  const auto team = league("TEAM02.LGE", recs);
  // A team file is refused even with --yes.
  auto r = runCli({"adjust", team, "--positions", "QB", "--speed", "5", "--yes"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tavrolin-cli: " + team + ": Pick a playerxx.lge file not a teamxx.lge file \n");
  const auto def = league("DEFPLYRS.LGE", recs);
  const auto bytes = readFile(def);
  // The defaults file is refused without --yes, yet a dry run of it succeeds and writes nothing.
  EXPECT_EQ(runCli({"adjust", def, "--positions", "QB", "--speed", "5"}).status, 2);
  EXPECT_EQ(runCli({"adjust", def, "--positions", "QB", "--speed", "5", "--dry-run"}).status, 0);
  EXPECT_EQ(readFile(def), bytes);
  EXPECT_EQ(runCli({"adjust", def, "--positions", "QB", "--speed", "5", "--yes"}).status, 0);
  // Record 0's speed slot, byte 48+5, goes from 50 to 55.
  EXPECT_EQ(readFile(def)[48 + 5], 55);

  const auto missing = (dir / "player99.lge").string();
  for (const std::string extra : {"--yes", "--dry-run"}) {
    // A missing file gives status 1, not the usage status 2, and is never created, not even by
    // --yes.
    r = runCli({"adjust", missing, "--positions", "QB", extra});
    EXPECT_EQ(r.status, 1);
    expectOneErrorLine(r);
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
}

}  // namespace
}  // namespace tav::test
