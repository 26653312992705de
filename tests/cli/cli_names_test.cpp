// One set of rating names: every spelling a command takes, the refusals, and the one name
// that output gives each slot.

#include <gtest/gtest.h>

#include <map>

#include "cli_test_support.h"

namespace tav::test {
namespace {

using fixtures::makeRecord;
using fixtures::readFile;

constexpr int kQB = 4, kKicker = 9, kDT = 10;

// One quarterback, one kicker and one DT whose rating in slot s is base + s, so that the
// value a command reports tells which slot it took.
std::vector<PlayerRecord> ratedBySlot() {
  std::vector<PlayerRecord> recs;
  for (const auto& [position, base] : {std::pair{kQB, 20}, {kKicker, 40}, {kDT, 60}}) {
    recs.push_back(makeRecord(static_cast<std::uint16_t>(recs.size()), static_cast<std::uint8_t>(position)));
    for (int s = 0; s < kRatingCount; ++s) fixtures::setRatingRaw(recs.back(), s, static_cast<std::uint8_t>(base + s));
  }
  return recs;
}

struct Spelling {
  std::string position;  // as --position takes it
  int record;            // that position's player in ratedBySlot()
  std::string typed;
  int slot;
  std::string name;  // as output calls it
};

// One spelling of each kind (the lookup's own test has them all): the Rating list's name, the
// amount option's, SLOTn and the slot number.
const std::vector<Spelling> kSpellings{
    {"QB", 0, "Read_Coverage", 17, "READ COVERAGE"},
    {"QB", 0, "SLOT5", 5, "SPEED"},
    {"QB", 0, "5", 5, "SPEED"},
    {"K", 1, "kick-hang-time", 18, "HEIGHT"},
    {"DT", 2, "intercept", 18, "INTERCEPT"},
};

TEST_F(CliFileTest, RankStatsAndSetTakeARatingByAnyOfItsNames) {
  const auto recs = ratedBySlot();
  for (const auto& c : kSpellings) {
    SCOPED_TRACE(c.position + " " + c.typed);
    const auto path = league("player01.lge", recs);
    const int stored = recs[static_cast<std::size_t>(c.record)].rating(c.slot);

    auto r = runCliProgram({"rank", path, "--position", c.position, "--rating", c.typed, "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json j = parseJson(r.out);
    EXPECT_EQ(j.at("rating"), c.name);
    EXPECT_EQ(j.at("entries").at(0).at("ratings").at(c.name), stored);

    r = runCliProgram({"stats", path, "--position", c.position, "--rating", c.typed, "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    j = parseJson(r.out, true);
    EXPECT_EQ(j.at("rating"), c.name);
    EXPECT_EQ(j.at("median"), stored);

    r = runCliProgram({"set", path, "--record", std::to_string(c.record), "--rating", c.typed, "--value", "99",
                       "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(parseJson(r.out).at("changes").at(0).at("rating"), c.name);
    auto expected = fixtures::leagueBytes(recs);
    expected[static_cast<std::size_t>(c.record) * kRecordSize + kRatingOffset + static_cast<std::size_t>(c.slot)] = 99;
    EXPECT_EQ(readFile(path), expected);
  }
}

TEST_F(CliFileTest, RatingsOfOtherPositionsAndUnknownNamesAreRefused) {
  const auto path = league("player01.lge", ratedBySlot());
  const auto bytes = readFile(path);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"rank", path, "--position", "QB", "--rating", "HEIGHT"},
       "option --rating: \"HEIGHT\" does not apply to QUARTERBACK (a rating of KICKER)"},
      {{"stats", path, "--position", "K", "--rating", "lenght"}, "option --rating: unknown rating \"lenght\" (did you mean LENGTH?)"},
      {{"set", path, "--record", "2", "--rating", "READ COVERAGE", "--value", "50"},
       "option --rating: \"READ COVERAGE\" does not apply to DT (a rating of QUARTERBACK)"},
      {{"rank", path, "--position", "QUATERBACK", "--rating", "SPEED"},
       "option --position: unknown position \"QUATERBACK\" (did you mean QUARTERBACK?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto r = runCliProgram(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    expectOneErrorLine(r);
  }
  EXPECT_EQ(readFile(path), bytes);
}

// A slot has one name in every command's output: the Rating list's for the player's position,
// SLOT16..SLOT19 where the position does not use it.
TEST_F(CliFileTest, OutputNamesEachSlotAlikeInEveryCommand) {
  auto centre = makeRecord(0, 0);
  auto qb = makeRecord(1, kQB);
  fixtures::setRatingRaw(centre, 17, 10);  // brought into range by adjust
  fixtures::setRatingRaw(qb, 18, 10);
  const auto original = league("player00.lge", {centre, qb});
  const auto path = league("player01.lge", {centre, qb});
  struct Case {
    std::string position;
    std::size_t record;
    int slot;
    std::string name;
  };
  const std::vector<Case> cases{{"C", 0, 16, "SNAP"}, {"C", 0, 17, "SLOT17"}, {"C", 0, 18, "SLOT18"},
                                {"QB", 1, 2, "FITNESS"}, {"QB", 1, 18, "ROLL RIGHT"}};
  std::map<std::pair<std::size_t, int>, std::string> named;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    named[{c.record, c.slot}] = c.name;
    const std::string slot = std::to_string(c.slot);
    auto r = runCli({"rank", path, "--position", c.position, "--rating", slot, "--format", "json"});
    EXPECT_EQ(parseJson(r.out).at("rating"), c.name);
    r = runCli({"stats", path, "--position", c.position, "--rating", slot, "--format", "csv"});
    EXPECT_NE(r.out.find("\r\n" + std::string(c.record == 0 ? "CENTER" : "QUARTERBACK") + "," + c.name + ","),
              std::string::npos) << r.out;
    r = runCli({"show", path, "--record", std::to_string(c.record), "--format", "json"});
    EXPECT_EQ(keys(parseJson(r.out).at("players").at(0).at("ratings")).at(static_cast<std::size_t>(c.slot)), c.name);
    r = runCli({"set", path, "--record", std::to_string(c.record), "--rating", slot, "--value", "77", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(parseJson(r.out).at("changes").at(0).at("rating"), c.name);
  }
  // The commands that report changed ratings report each alike.
  auto diff = runCli({"diff", original, path, "--format", "json"});
  auto adjust = runCli({"adjust", original, "--positions", "C,QB", "--dry-run", "--format", "json"});
  auto import = runCli({"import", original, text("a.csv", "record,SLOT17,SLOT18\r\n0,30,40\r\n1,30,40\r\n"), "--dry-run",
                        "--format", "json"});
  named[{0, 17}] = "SLOT17";
  named[{1, 17}] = "READ COVERAGE";
  for (const auto* r : {&diff, &adjust, &import}) {
    const Json changes = parseJson(r->out).at("changes");
    ASSERT_FALSE(changes.empty()) << r->out;
    for (const auto& change : changes) {
      std::vector<std::string> shape{"record", "name", "position", "slot", "rating", "old", "new"};
      if (r == &import) shape.insert(shape.end() - 1, "typed");  // the value the CSV gave
      EXPECT_EQ(keys(change), shape);
      EXPECT_EQ(change.at("rating"), named.at({change.at("record").get<std::size_t>(), change.at("slot").get<int>()}))
          << change.dump();
    }
  }
}

}  // namespace
}  // namespace tav::test
