// Looking at a league: show finds players, stats says how a rating is spread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "cli_test_support.h"

namespace tav::test {
namespace {

using fixtures::makeRecord;

// Gives the record indexes of the listed players in output order, so the expected lists below also
// require matches in ascending record order.
std::vector<std::int64_t> recordsOf(const Json& shown) {
  std::vector<std::int64_t> out;
  for (const auto& p : shown.at("players")) out.push_back(p.at("record").get<std::int64_t>());
  return out;
}

// ---- show -------------------------------------------------------------------------------

class CliShowTest : public CliFileTest {
 protected:
  // Five players: record 0 is a quarterback (code 4), 1 a kicker (code 9), 2 a center (code 0)
  // made unrankable, 3 a quarterback moved to free-agent status 3, and 4 has position code 17,
  // which has no position name.
  void SetUp() override {
    // Stored as Windows-1252: É C9 (é E9), Š 8A (š 9A), Ÿ 9F (ÿ FF), Ñ D1.
    recs = {makeRecord(0, 4, "JOS\u00C9", "BROWN"), makeRecord(1, 9, "STA\u0160A", "M\u00DCLLER"),
            makeRecord(2, 0, "JOSE", "O'BRIEN"), makeRecord(3, 4, "PIERRE", "\u0178VES"), makeRecord(4, 0, "ANA", "MU\u00D1OZ")};
    fixtures::setPosition(recs[4], 17);
    fixtures::setRankable(recs[2], 0);
    fixtures::setStatus(recs[3], 3);
    path = league("player01.lge", recs);
  }
  // The output is parsed before the status is checked, because it is JSON whether or not anyone
  // matched. Status 1 is required exactly when the players list is empty.
  Json show(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"show", path, "--format", "json"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto r = runCli(args);
    Json j = parseJson(r.out);
    EXPECT_EQ(r.status, j.at("players").empty() ? 1 : 0) << r.err;  // as grep
    return j;
  }

  std::vector<PlayerRecord> recs;
  std::string path;
};

TEST_F(CliShowTest, FindsPlayersByNameRecordAndPosition) {
  struct Case {
    std::vector<std::string> filter;
    std::vector<std::int64_t> records;
  };
  // Filters combine, and every one given must hold, so a center filter with quarterback record 0
  // finds nobody. Name matching ignores case and accents, and "se o'b" shows that the two names
  // are searched as one string joined by a blank.
  const std::vector<Case> cases{
      {{}, {0, 1, 2, 3, 4}},
      {{"--name", "josé"}, {0}},  // é and É are one letter in either case
      {{"--name", "jos"}, {0, 2}},
      {{"--name", "JOSE"}, {0, 2}},  // a plain letter finds its accented forms too
      {{"--name", "munoz"}, {4}},
      {{"--name", "sta\u0161a"}, {1}},  // š: a letter the code page keeps at 9A, its capital at 8A
      {{"--name", "m\u00FCller"}, {1}},
      {{"--name", "\u00FFves"}, {3}},
      {{"--name", "se o'b"}, {2}},  // across the blank between the two names
      {{"--name", "nobody"}, {}},
      {{"--record", "3"}, {3}},
      {{"--position", "qb"}, {0, 3}},
      {{"--position", "QB", "--name", "pierre"}, {3}},
      {{"--position", "C", "--record", "0"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter.empty() ? "none" : c.filter.back());
    EXPECT_EQ(recordsOf(show(c.filter)), c.records);
  }
}

// Ratings are keyed by the names of the player's position, ending at ROLL LEFT for a quarterback.
// A player whose code has no position gets a null position and slot names such as SLOT16.
TEST_F(CliShowTest, GivesEachPlayerWithTheRatingsOfHisPosition) {
  const Json j = show({"--name", "PIERRE"});
  ASSERT_EQ(j.at("players").size(), 1u);
  const Json& p = j.at("players").at(0);
  EXPECT_EQ(keys(p), (std::vector<std::string>{"record", "number", "name1", "name2", "name", "position", "position_code",
                                                "status", "category", "rankable", "ratings"}));
  EXPECT_EQ(p.at("name"), "PIERRE \u0178VES");
  EXPECT_EQ(p.at("name2"), "\u0178VES");
  EXPECT_EQ(p.at("status"), 3);
  EXPECT_EQ(p.at("category"), "Free Agent");
  EXPECT_EQ(p.at("position"), "QUARTERBACK");
  EXPECT_EQ(p.at("position_code"), 4);
  EXPECT_EQ(p.at("rankable"), true);
  EXPECT_EQ(keys(p.at("ratings")).back(), "ROLL LEFT");
  EXPECT_EQ(p.at("ratings").at("SPEED"), 50);
  EXPECT_EQ(show({"--record", "2"}).at("players").at(0).at("rankable"), false);
  const Json stray = show({"--record", "4"}).at("players").at(0);
  EXPECT_TRUE(stray.at("position").is_null());
  EXPECT_EQ(stray.at("position_code"), 17);
  EXPECT_EQ(keys(stray.at("ratings")).at(16), "SLOT16");

  // A CSV names slots 16..19 by the group's names when every row shares them.
  auto r = runCli({"show", path, "--position", "QB", "--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Cutting the first line from ",PRESSURE" onward leaves the last four header names; the CSV
  // holds only quarterbacks, so they share one set of names.
  EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")).substr(r.out.find(",PRESSURE")), ",PRESSURE,READ COVERAGE,ROLL RIGHT,ROLL LEFT");
  // "jos" finds a quarterback and a center, whose slot names differ, so the header falls back to
  // SLOT16..SLOT19.
  r = runCli({"show", path, "--name", "jos", "--format", "csv"});
  EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")).substr(r.out.find(",SLOT16")), ",SLOT16,SLOT17,SLOT18,SLOT19");
  // A row begins with record, number, name, status, position and rankable as yes, then the
  // ratings, here 50 for the first.
  EXPECT_NE(r.out.find("\r\n0,0,JOS\u00C9 BROWN,0,QUARTERBACK,yes,50,"), std::string::npos) << r.out;

  r = runCliProgram({"show", path, "--record", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The text form opens with a one-line summary, then lists the ratings four to a line, each name
  // padded to a fixed width.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "record 1: STA\u0160A M\u00DCLLER, KICKER, number 1, status 0 (On Team), rankable");
  EXPECT_NE(r.out.find("\n  LENGTH            50   ACCURACY          50   HEIGHT            50   ONSIDE            50\n"),
            std::string::npos) << r.out;
}

// A script tells a player found from none by the status, as with grep; the output stays
// what the format promises.
TEST_F(CliShowTest, FindingNoPlayerExitsOneAndSaysSo) {
  // Each format keeps its shape when nothing matches: table output is empty, CSV keeps its header
  // line, and JSON has an empty players array. The message goes to standard error.
  for (const std::string format : {"table", "csv", "json"}) {
    SCOPED_TRACE(format);
    auto r = runCliProgram({"show", path, "--name", "nobody", "--format", format});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrolin-cli: " + path + ": no player matches\n");
    if (format == "table") {
      EXPECT_EQ(r.out, "");
    } else if (format == "csv") {
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;  // the header
    } else {
      EXPECT_EQ(parseJson(r.out), parseJson(R"({"players": []})"));
    }
  }
  EXPECT_EQ(runCliProgram({"show", path, "--name", "pierre"}).status, 0);
}

// show, export and rank give a player alike, so that one script reads them all.
TEST_F(CliShowTest, EveryCommandGivesAPlayerInOneJsonShape) {
  // export lists every player in a top-level array, and its first entry, record 0, must equal what
  // show gives for that record.
  const Json shown = show({"--record", "0"}).at("players").at(0);
  auto r = runCli({"export", path, "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(parseJson(r.out).at(0), shown);
  r = runCli({"rank", path, "--position", "QB", "--rating", "SPEED", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A rank entry is the same object with rank and label in front; removing those two must leave
  // exactly the show entry.
  Json ranked = parseJson(r.out).at("entries").at(0);
  EXPECT_EQ(keys(ranked).at(0), "rank");
  EXPECT_EQ(ranked.at("rank"), 1);
  EXPECT_EQ(ranked.at("label"), "1.JOS\u00C9 BROWN");
  ranked.erase("rank");
  ranked.erase("label");
  EXPECT_EQ(ranked, shown);
}

TEST_F(CliShowTest, RefusesWhatCannotMatch) {
  // Each of these exits with status 2 and a message naming the cause: a name with characters the
  // league's code page cannot store, a record past the last of five (0..4), and an unknown
  // position.
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--name", "\u65E5\u672C"}, "option --name: \"\u65E5\u672C\" holds a character that no name can hold"},
           {{"--record", "5"}, "option --record: \"5\": Please enter an integer between 0 and 4."},
           {{"--position", "QQ"}, "unknown position \"QQ\""}}) {
    std::vector<std::string> all{"show", path};
    all.insert(all.end(), args.begin(), args.end());
    auto r = runCli(all);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

// ---- stats ------------------------------------------------------------------------------

// The figures worked out here from the records, without the code under test: the ratings
// sorted, the quartiles by nearest rank (the ceil(q * n)-th smallest), the mean exact.
struct Expected {
  // Holds the matching ratings in rising order.
  std::vector<int> sorted;
  double mean = 0;
  // The nearest rank is at index ceil(q·n) − 1. With four values, q = 0.25 gives index 0, 0.5
  // gives 1 and 0.75 gives 2; with 40 and 60 the median is the 40 at index 0. This needs at least
  // one value.
  int at(double q) const { return sorted[static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()))) - 1]; }
};

// Category all takes every player of the position, unrankable ones included. Team takes rankable
// players with status 0..2, and free takes rankable players with status 3 or 4. The mean is 0 when
// none match.
Expected expectedFor(const std::vector<PlayerRecord>& recs, int position, int slot, const std::string& category) {
  Expected e;
  double sum = 0;
  for (const auto& r : recs) {
    const auto& b = r.bytes();
    if (static_cast<std::int8_t>(b[47]) != position) continue;
    if (category == "team" && (b[46] == 0 || b[3] > 2)) continue;
    if (category == "free" && (b[46] == 0 || (b[3] != 3 && b[3] != 4))) continue;
    e.sorted.push_back(b[48 + slot]);
    sum += b[48 + slot];
  }
  std::sort(e.sorted.begin(), e.sorted.end());
  e.mean = e.sorted.empty() ? 0 : sum / static_cast<double>(e.sorted.size());
  return e;
}

TEST_F(CliFileTest, StatsAgreeWithAnIndependentCountAndWithRank) {
  const auto recs = fixtures::sampleLeague(800, 21);
  const auto path = league("player01.lge", recs);
  struct Case {
    std::string position;
    int code;
    std::string rating;
    int slot;
    std::string category;
  };
  // Positions and ratings are named by abbreviation, full word or in lower case, while code and
  // slot give the bytes the expected figures are read from. Every category is covered.
  const std::vector<Case> cases{{"QB", 4, "SPEED", 5, "team"},   {"K", 9, "HEIGHT", 18, "team"},
                                {"CB", 14, "INJURY", 3, "free"}, {"C", 0, "SNAP", 16, "all"},
                                {"DT", 10, "intercept", 18, "all"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position + " " + c.rating + " " + c.category);
    const Expected e = expectedFor(recs, c.code, c.slot, c.category);
    // At least five values make at() valid and keep the quartiles from all landing on one value.
    ASSERT_GE(e.sorted.size(), 5u);
    auto r = runCli({"stats", path, "--position", c.position, "--rating", c.rating, "--category", c.category, "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = parseJson(r.out, true);
    EXPECT_EQ(keys(j), (std::vector<std::string>{"position", "rating", "category", "count", "min", "q1", "median", "q3",
                                                "max", "mean", "histogram"}));
    EXPECT_EQ(j.at("count"), e.sorted.size());
    EXPECT_EQ(j.at("min"), e.sorted.front());
    EXPECT_EQ(j.at("q1"), e.at(0.25));
    EXPECT_EQ(j.at("median"), e.at(0.5));
    EXPECT_EQ(j.at("q3"), e.at(0.75));
    EXPECT_EQ(j.at("max"), e.sorted.back());
    EXPECT_NEAR(j.at("mean").get<double>(), e.mean, 0.005);
    std::map<std::pair<int, int>, std::int64_t> buckets;
    for (int v : e.sorted) {
      // Values below 20 share one bucket and values above 99 another; the rest fall in five-wide
      // buckets, so 57 goes to 55..59.
      const auto bucket = v < 20 ? std::pair{0, 19} : v > 99 ? std::pair{100, 255} : std::pair{v / 5 * 5, v / 5 * 5 + 4};
      ++buckets[bucket];
    }
    std::int64_t listed = 0;
    for (const auto& b : j.at("histogram")) {
      const std::pair key{b.at("from").get<int>(), b.at("to").get<int>()};
      EXPECT_EQ(b.at("count"), buckets.count(key) ? buckets.at(key) : 0) << key.first;
      listed += b.at("count").get<std::int64_t>();
    }
    EXPECT_EQ(listed, static_cast<std::int64_t>(e.sorted.size()));
    // The range 20..99 always gives 16 five-wide buckets, listed even when empty; the two outer
    // buckets appear only when some value falls in them.
    EXPECT_EQ(j.at("histogram").size(), 16u + buckets.count({0, 19}) + buckets.count({100, 255}));
    // rank refuses the category all, so only the other cases compare medians. Both commands take
    // the lower middle.
    if (c.category != "all") {  // the dialog's median, as rank gives it
      r = runCli({"rank", path, "--position", c.position, "--rating", c.rating, "--category", c.category, "--format", "json"});
      EXPECT_EQ(parseJson(r.out).at("median"), j.at("median"));
    }
  }
}

TEST_F(CliFileTest, StatsOfFewPlayers) {
  struct Case {
    std::vector<int> speeds;
    std::string figures;  // the table's second line
  };
  // For 0, 150, 50 the nearest-rank quartiles are 0 (ceil 0.75 = 1st), 50 (ceil 1.5 = 2nd) and 150
  // (ceil 2.25 = 3rd), and the mean 200 / 3 prints as 66.67.
  const std::vector<Case> cases{
      {{77}, "min 77, q1 77, median 77, q3 77, max 77, mean 77.00"},
      {{40, 60}, "min 40, q1 40, median 40, q3 60, max 60, mean 50.00"},  // the lower middle, as the dialog
      {{70, 60, 50, 40}, "min 40, q1 40, median 50, q3 60, max 70, mean 55.00"},
      {{0, 150, 50}, "min 0, q1 0, median 50, q3 150, max 150, mean 66.67"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.figures);
    std::vector<PlayerRecord> recs;
    for (int v : c.speeds) {
      recs.push_back(makeRecord(static_cast<std::uint16_t>(recs.size()), 4));
      fixtures::setRatingRaw(recs.back(), 5, static_cast<std::uint8_t>(v));
    }
    const auto path = league("player01.lge", recs);
    auto r = runCli({"stats", path, "--position", "QB", "--rating", "SPEED"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Takes the table's second line together with its newline, so extra figures after the expected
    // ones cannot pass as a prefix match.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, c.figures.size() + 1), c.figures + "\n");
  }
  // Stored values outside 20..99 get buckets of their own, and each player a mark.
  auto r = runCli({"stats", league("player02.lge", {makeRecord(0, 4, "A", "B", 0), makeRecord(1, 4, "A", "B", 255),
                                                    makeRecord(2, 4, "A", "B", 22), makeRecord(3, 4, "A", "B", 24)}),
                   "--position", "QB", "--rating", "SPEED"});
  // Each player adds one # to its bucket's row: 22 and 24 share 20-24, and an empty bucket has no
  // marks.
  EXPECT_NE(r.out.find("\n  0-19     1  #\n  20-24    2  ##\n  25-29    0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  95-99    0\n  100-255  1  #\n"), std::string::npos) << r.out;

  // Nobody to count: figures that cannot be are null, never 0.
  const auto empty = league("player03.lge", {makeRecord(0, 0)});
  r = runCli({"stats", empty, "--position", "QB", "--rating", "SPEED", "--format", "json"});
  const Json j = parseJson(r.out);
  EXPECT_EQ(j.at("count"), 0);
  for (const char* key : {"min", "q1", "median", "q3", "max", "mean"}) EXPECT_TRUE(j.at(key).is_null()) << key;
  // The table output is then only its heading line.
  EXPECT_EQ(runCli({"stats", empty, "--position", "QB", "--rating", "SPEED"}).out, "QUARTERBACK by SPEED, On Team: 0 players\n");
}

TEST_F(CliFileTest, StatsByPositionGivesARowForEachPositionThatHasTheRating) {
  const auto recs = fixtures::sampleLeague(400, 5);
  const auto path = league("player01.lge", recs);
  auto r = runCli({"stats", path, "--rating", "length", "--by-position", "--category", "all", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json j = parseJson(r.out, true);
  // Only two positions have LENGTH, listed punter first, and each row must equal a single-position
  // stats run for that position.
  ASSERT_EQ(j.at("positions").size(), 2u);
  for (const auto& p : j.at("positions")) {
    const std::string position = p.at("position");
    auto single = runCli({"stats", path, "--position", position, "--rating", "LENGTH", "--category", "all", "--format", "json"});
    EXPECT_EQ(p, parseJson(single.out, true)) << position;
  }
  EXPECT_EQ(j.at("positions").at(0).at("position"), "PUNTER");
  EXPECT_EQ(j.at("positions").at(1).at("position"), "KICKER");

  r = runCli({"stats", path, "--rating", "speed", "--by-position"});
  ASSERT_EQ(r.status, 0) << r.err;
  // SPEED applies to every position, so after the heading, blank line and header there is one row
  // for each of the kPositionCount positions.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3 + kPositionCount) << r.out;  // heading, blank line, header

  // CSV: a row for each bucket, each with its position's figures.
  r = runCli({"stats", path, "--rating", "SNAP", "--by-position", "--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
            "position,rating,category,count,min,q1,median,q3,max,mean,bucket_from,bucket_to,bucket_count");
  std::set<std::string> positions;
  std::size_t rows = 0;
  // Walks the rows after the header by their CRLF endings and takes each row's first field as its
  // position; this relies on the last row ending in CRLF.
  for (std::size_t at = r.out.find("\r\n") + 2; at < r.out.size(); at = r.out.find("\r\n", at) + 2, ++rows)
    positions.insert(r.out.substr(at, r.out.find(',', at) - at));
  EXPECT_EQ(positions, (std::set<std::string>{"CENTER", "GUARD", "TACKLE"}));
  // SNAP belongs to center, guard and tackle, and each has at least its 16 fixed buckets as rows.
  EXPECT_GE(rows, 3u * 16);

  // Each is refused with status 2: a rating with neither a position nor --by-position, both given
  // at once, SVG for a by-position run, and a misspelled rating.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--rating", "SPEED"},
                                                               {"--rating", "SPEED", "--position", "QB", "--by-position"},
                                                               {"--rating", "SPEED", "--by-position", "--format", "svg"},
                                                               {"--rating", "sped", "--by-position"}}) {
    std::vector<std::string> all{"stats", path};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(runCli(all).status, 2) << args.back();
  }
}

// The chart goes on a web page: well-formed XML that needs nothing from elsewhere.
TEST_F(CliFileTest, StatsSvgIsAWellFormedSelfContainedChart) {
  const auto recs = fixtures::sampleLeague(600, 9);
  const auto path = league("player01.lge", recs);
  const auto svg = (dir / "qb-speed.svg").string();
  // --output writes the chart to the named file. The hyphen in read-coverage stands for the blank
  // in READ COVERAGE, as the title check shows.
  auto r = runCliProgram({"stats", path, "--position", "QB", "--rating", "read-coverage", "--category", "all", "--format",
                          "svg", "--output", svg});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // rfind at 0 checks that the file opens with the XML declaration.
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("QUARTERBACK by READ COVERAGE, All players"), std::string::npos);
  // None of these strings may appear, so the chart pulls no link, style sheet, script or image
  // from elsewhere.
  for (const char* outside : {"href", "url(", "@import", "<script", "<image"}) EXPECT_EQ(text.find(outside), std::string::npos) << outside;
  // The test fails, rather than skips, when xmllint is not on the path. xmllint --noout exits 0
  // only for well-formed XML.
  ASSERT_EQ(std::system("command -v xmllint >/dev/null"), 0) << "xmllint is missing: scripts/install-deps.sh installs it";
  EXPECT_EQ(std::system(("xmllint --noout '" + svg + "'").c_str()), 0);
}

}  // namespace
}  // namespace tav::test
