/*
 * Tests the rank command end to end. Each test builds a small league of player records with the
 * fixtures, writes it with league(), runs the CLI through runCli and reads back its JSON, CSV or
 * text output. quarterbacks() and rankJson() carry the common path: records go in, and ranked
 * labels and figures come out. The expected order, median and average are either worked by hand in
 * the case tables or recomputed from the record bytes, so the command is never checked against
 * figures it produced itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "cli_test_support.h"

namespace tav::test {
namespace {

using fixtures::makeRecord;

// Quarterbacks named by a letter with the given speeds, on a team, in file order.
std::vector<PlayerRecord> quarterbacks(const std::vector<std::pair<std::string, int>>& players) {
  // Each record's index is the vector's size before the push, so records are numbered 0, 1, 2… in
  // the order given. Code 4 is the position the tests rank as QB, and the second name "QB" gives
  // labels such as "1.A QB".
  std::vector<PlayerRecord> recs;
  for (const auto& [name, speed] : players) {
    recs.push_back(makeRecord(static_cast<std::uint16_t>(recs.size()), 4, name, "QB"));
    // Slot 5 is the slot the tests rank as SPEED. The cast keeps only the low byte, so speeds must
    // stay within 0..255.
    fixtures::setRatingRaw(recs.back(), 5, static_cast<std::uint8_t>(speed));
  }
  return recs;
}

// The -1 defaults keep a failed run, which returns an empty Ranked, apart from a real count,
// median or average of 0.
struct Ranked {
  std::vector<std::string> labels;
  std::vector<std::int64_t> ratings;
  std::int64_t median = -1, average = -1, count = -1;
};

// A non-zero status fails the test, and the helper then returns the -1 defaults instead of parsing
// an error. Each entry's rating is looked up under the name in the top-level "rating" field, so
// the helper works for whatever rating was asked for.
Ranked rankJson(const std::vector<std::string>& args) {
  auto r = runCli(args);
  EXPECT_EQ(r.status, 0) << r.err;
  if (r.status != 0) return {};
  const Json j = parseJson(r.out);
  Ranked out{{}, {}, j.at("median").get<std::int64_t>(), j.at("average").get<std::int64_t>(),
              j.at("count").get<std::int64_t>()};
  for (const auto& e : j.at("entries")) {
    out.labels.push_back(e.at("label").get<std::string>());
    out.ratings.push_back(e.at("ratings").at(j.at("rating").get<std::string>()).get<std::int64_t>());
  }
  return out;
}

// The median is the lower of the two middle values for an even count, and the average is
// truncated. For 40 and 60 the median is 40 and the average 50; for 50, 60, 50, 70 the sum 230 / 4
// gives 57. Tied players are not simply kept in record order: the expected labels put B before A
// in one case and A before C in another.
TEST_F(CliFileTest, RankOrdersAsTheDialogDoes) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, int>> players;
    std::vector<std::string> labels;
    int median, average;
  };
  // In the last case, 150 ranks first and counts in full: (99 + 150 + 0) / 3 = 83, and the lower
  // middle of 150, 99, 0 is 99.
  const std::vector<Case> cases{
      {"one", {{"A", 77}}, {"1.A QB"}, 77, 77},
      {"two", {{"A", 40}, {"B", 60}}, {"1.B QB", "2.A QB"}, 40, 50},
      {"four falling", {{"A", 70}, {"B", 60}, {"C", 50}, {"D", 40}}, {"1.A QB", "2.B QB", "3.C QB", "4.D QB"}, 50, 55},
      {"ties carried past each other", {{"A", 50}, {"B", 50}, {"C", 60}, {"D", 40}},
       {"1.C QB", "2.B QB", "3.A QB", "4.D QB"}, 50, 50},
      {"gap two then one", {{"A", 50}, {"B", 60}, {"C", 50}, {"D", 70}},
       {"1.D QB", "2.B QB", "3.A QB", "4.C QB"}, 50, 57},
      {"average rounds down", {{"A", 50}, {"B", 51}}, {"1.B QB", "2.A QB"}, 50, 50},
      {"stored values above 99", {{"A", 99}, {"B", 150}, {"C", 0}}, {"1.B QB", "2.A QB", "3.C QB"}, 99, 83},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = league("player01.lge", quarterbacks(c.players));
    const auto got = rankJson({"rank", path, "--position", "QB", "--rating", "SPEED", "--format", "json"});
    EXPECT_EQ(got.labels, c.labels);
    EXPECT_EQ(got.median, c.median);
    EXPECT_EQ(got.average, c.average);
    // Every matching player is listed, so the count equals the number of labels.
    EXPECT_EQ(got.count, static_cast<std::int64_t>(c.labels.size()));
  }
}

TEST_F(CliFileTest, RankKeepsTheMatchingRankablePlayers) {
  auto recs = fixtures::sampleLeague(400, 11);
  const auto path = league("player02.lge", recs, {1, 2});
  // Statuses 0..2 make up the team category and 3..4 the free category; any other status belongs
  // to neither.
  for (const auto& [category, statuses] : std::map<std::string, std::vector<int>>{{"team", {0, 1, 2}}, {"free", {3, 4}}}) {
    for (int position : {0, 4, 9, 16}) {
      SCOPED_TRACE(category + " " + std::to_string(position));
      // Each position is ranked by a slot it uses: 18 (HEIGHT) for code 9 and slot 3 for the
      // others.
      const int slot = position == 9 ? 18 : 3;
      auto r = runCli({"rank", path, "--position", std::to_string(position), "--rating", std::to_string(slot),
                       "--category", category, "--format", "json"});
      ASSERT_EQ(r.status, 0) << r.err;
      const Json j = parseJson(r.out);
      EXPECT_EQ(keys(j), (std::vector<std::string>{"position", "rating", "category", "count", "median", "average",
                                                   "entries"}));
      // Worked out here from the records: who matches, their ratings and their sum.
      std::multiset<int, std::greater<>> ratings;
      std::set<std::int64_t> records;
      std::int64_t sum = 0;
      for (std::size_t i = 0; i < recs.size(); ++i) {
        const auto& b = recs[i].bytes();
        // As read here, byte 46 is the rankable flag, byte 47 the signed position code, byte 3 the
        // status, and byte 48 + slot the rating. Unrankable players are left out whatever their
        // status.
        if (b[46] == 0 || static_cast<std::int8_t>(b[47]) != position) continue;
        if (std::find(statuses.begin(), statuses.end(), b[3]) == statuses.end()) continue;
        ratings.insert(b[48 + slot]);
        records.insert(static_cast<std::int64_t>(i));
        sum += b[48 + slot];
      }
      ASSERT_FALSE(ratings.empty());
      const std::vector<int> sorted(ratings.begin(), ratings.end());
      EXPECT_EQ(j.at("count"), static_cast<std::int64_t>(sorted.size()));
      // With the ratings in falling order, index size / 2 picks the lower middle for an even
      // count: 70, 60, 50, 40 gives index 2, which is 50.
      EXPECT_EQ(j.at("median"), sorted[sorted.size() / 2]);
      // Integer division truncates the average.
      EXPECT_EQ(j.at("average"), sum / static_cast<std::int64_t>(sorted.size()));
      EXPECT_EQ(j.at("category"), category == "team" ? "On Team" : "Free Agent");
      std::set<std::int64_t> listed;
      for (std::size_t k = 0; k < j.at("entries").size(); ++k) {
        const Json& e = j.at("entries").at(k);
        EXPECT_EQ(e.at("rank"), static_cast<std::int64_t>(k + 1));
        const Json& rating = e.at("ratings").at(j.at("rating").get<std::string>());
        // Entries follow the falling rating order, with ranks counting from 1.
        EXPECT_EQ(rating, sorted[k]);
        const auto& rec = recs[e.at("record").get<std::size_t>()];
        // In this sample league each stored number matches its record index; the next test shows
        // the two apart.
        EXPECT_EQ(e.at("number"), e.at("record"));
        // rfind at position 0 only tests for a prefix, for example "3." at the start of the third
        // label.
        EXPECT_EQ(e.at("label").get<std::string>().rfind(std::to_string(k + 1) + ".", 0), 0u);
        EXPECT_EQ(rec.bytes()[48 + slot], rating);
        listed.insert(e.at("record").get<std::int64_t>());
      }
      // Equal sets mean no matching record is missing and no other record is listed.
      EXPECT_EQ(listed, records);
    }
  }
}

// Record a's first name reads on into its second name, and the Windows-1252 byte DC comes back as
// Ü.
TEST_F(CliFileTest, RankLabelsAndRecordIndexes) {
  auto a = makeRecord(0, 9, "", "", 50);
  fixtures::setName1Raw(a, "ABCDEFGHIJK");  // eleven bytes, no terminator: runs on into name2
  fixtures::setName2Raw(a, "M\xDCLLER");
  fixtures::setNumber(a, 7);  // the stored number is shown; the record is where it lies
  // b's HEIGHT of 60 ranks it above a's 50.
  auto b = makeRecord(1, 9, "BO", "X", 50);
  fixtures::setRatingRaw(b, 18, 60);
  const auto path = league("player03.lge", {a, b});
  // Position and rating names match without regard to case and come back in capitals; the CSV run
  // below names the same pair as "K" and slot 18.
  auto r = runCli({"rank", path, "--position", "kicker", "--rating", "height", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json j = parseJson(r.out);
  EXPECT_EQ(j.at("rating"), "HEIGHT");
  EXPECT_EQ(j.at("position"), "KICKER");
  EXPECT_EQ(j.at("entries").at(0).at("label"), "1.BO X");
  EXPECT_EQ(j.at("entries").at(1).at("label"), "2.ABCDEFGHIJKM\u00DCLLER M\u00DCLLER");
  EXPECT_EQ(j.at("entries").at(1).at("record"), 0);
  EXPECT_EQ(j.at("entries").at(1).at("number"), 7);

  r = runCli({"rank", path, "--position", "K", "--rating", "18", "--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // CSV rows end in CRLF. The number column shows each record's stored number, which is 7 for
  // record 0.
  EXPECT_EQ(r.out, "rank,record,number,label,rating\r\n1,1,1,1.BO X,60\r\n2,0,7,2.ABCDEFGHIJKM\u00DCLLER M\u00DCLLER,50\r\n");

  // A league that cannot be opened for writing is ranked all the same.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  r = runCli({"rank", path, "--position", "K", "--rating", "HEIGHT"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The figures come from 60 and 50: the average (60 + 50) / 2 is 55, and the lower middle is 50.
  EXPECT_NE(r.out.find("KICKER by HEIGHT, On Team: 2 players, median 50, average 55"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1.BO X"), std::string::npos) << r.out;
}

// Names may hold any byte; a line break, a tab or a carriage return in one must not break
// the lines and columns of what people read.
TEST_F(CliFileTest, TextOutputShowsControlBytesInNamesVisibly) {
  // The speeds 70, 60, 50 rank in that order, so the names set on records 0 and 1 land on ranks 1
  // and 2.
  auto recs = quarterbacks({{"", 70}, {"", 60}, {"", 50}});
  fixtures::setName1Raw(recs[0], "LINE\nBREAK");
  fixtures::setName2Raw(recs[0], "TAB\tX\r");
  fixtures::setName1Raw(recs[1], "C1\x9D");  // a byte Windows-1252 leaves undefined: a C1 control
  fixtures::setName2Raw(recs[1], "\x1b[2J");
  const auto path = league("player05.lge", recs);
  auto r = runCli({"rank", path, "--position", "QB", "--rating", "SPEED"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Line break, tab and carriage return are written as backslash escapes, and other control bytes
  // as \x followed by two lowercase hex digits.
  EXPECT_NE(r.out.find("1.LINE\\nBREAK TAB\\tX\\r"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2.C1\\x9d \\x1b[2J"), std::string::npos) << r.out;
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos; at = next + 1)
    lines.push_back(r.out.substr(at, next - at));
  ASSERT_EQ(lines.size(), 6u) << r.out;  // title, blank line, header, three players
  // Every player row has the header's width, so escaped names are padded like any other and no raw
  // byte shifts the columns.
  for (std::size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), lines[2].size()) << lines[i];

  // The set command escapes names the same way in its message and gives both the old and new
  // value.
  r = runCli({"set", path, "--record", "0", "--rating", "SPEED", "--value", "71"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "record 0 (LINE\\nBREAK TAB\\tX\\r, QUARTERBACK) SPEED: 70 -> 71\n");
}

TEST_F(CliFileTest, RankWithNoMatchAndPastRankNinetyNine) {
  std::vector<std::pair<std::string, int>> many;
  // Speeds run from 99 down to 50 twice, and the 101st player gets 99 again, so there are many
  // ties.
  for (int i = 0; i < 101; ++i) many.push_back({"P" + std::to_string(i), 99 - i % 50});
  auto recs = quarterbacks(many);
  // Record 0's status 5 and record 1's unrankable flag take two players out, leaving 101 − 2 = 99
  // to rank.
  fixtures::setStatus(recs[0], 5);  // neither category
  fixtures::setRankable(recs[1], 0);
  const auto path = league("player04.lge", recs);
  auto got = rankJson({"rank", path, "--position", "QUARTERBACK", "--rating", "SPEED", "--format", "json"});
  ASSERT_EQ(got.labels.size(), 99u);
  // Nobody is a free agent; an empty ranking reports count, median and average as 0 instead of
  // failing.
  got = rankJson({"rank", path, "--position", "quarterback", "--rating", "speed", "--category", "free", "--format", "json"});
  EXPECT_EQ(got.count, 0);
  EXPECT_EQ(got.median, 0);
  EXPECT_EQ(got.average, 0);

  recs = quarterbacks(many);
  const auto path2 = league("player05.lge", recs);
  // Slot 0 is named by number over a league with no exclusions, so all 101 players are listed.
  got = rankJson({"rank", path2, "--position", "QB", "--rating", "0", "--format", "json"});
  ASSERT_EQ(got.labels.size(), 101u);
  // Labels up to rank 99 put a dot after the rank; from rank 100 the name follows the number
  // directly, as "100P" shows.
  EXPECT_EQ(got.labels[98].substr(0, 3), "99.");
  EXPECT_EQ(got.labels[99].substr(0, 4), "100P");
}

TEST_F(CliFileTest, RankRefusesNamesThatDoNotApply) {
  const auto path = league("player06.lge", {makeRecord(0, 0), makeRecord(1, 4)});
  // Each case names something rank cannot use: a rating of another position, a rating name that is
  // not used, slot 20, a cut-short position name, position code 17, the category all, or no rating
  // at all. Each must exit with status 2 and a single error line.
  const std::vector<std::vector<std::string>> cases{
      {"--position", "QB", "--rating", "HEIGHT"},
      {"--position", "CENTER", "--rating", "TOUGH YARDS"},
      {"--position", "C", "--rating", "not used"},
      {"--position", "C", "--rating", "20"},
      {"--position", "QUARTERBAC", "--rating", "SPEED"},
      {"--position", "17", "--rating", "SPEED"},
      {"--position", "QB", "--rating", "SPEED", "--category", "all"},
      {"--position", "QB"},
  };
  for (const auto& extra : cases) {
    std::vector<std::string> args{"rank", path};
    args.insert(args.end(), extra.begin(), extra.end());
    SCOPED_TRACE(extra.back());
    auto r = runCli(args);
    EXPECT_EQ(r.status, 2);
    expectOneErrorLine(r);
  }
  // A slot outside the Rating list can still be named by number.
  EXPECT_EQ(runCli({"rank", path, "--position", "C", "--rating", "17"}).status, 0);
  // A league file that does not exist exits with status 1, and ranking must not create it.
  auto r = runCli({"rank", (dir / "player07.lge").string(), "--position", "C", "--rating", "SNAP"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "player07.lge"));
}

}  // namespace
}  // namespace tav::test
