/*
 * Runs the tavrolin-cli commands info, export, import, diff and set against league files that
 * CliFileTest writes into a temporary directory, and also checks bad usage, missing files,
 * devices, read-only files and the open rules for the writing commands. Each test builds
 * PlayerRecord values with the fixtures, writes them with league() (optionally with trailing bytes
 * after the last record), runs the command through runCli or runCliProgram, and checks the exit
 * status, the text or parsed JSON output, and the file's bytes. A write is checked against a copy
 * of the file with one byte set at record * kRecordSize + kRatingOffset + slot. A refused or empty
 * run is checked with expectUntouched, which also compares the mtime. CliImportTest exports its
 * league once and rewrites single CSV cells through editCell, which relies on splitLines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli_test_support.h"

namespace tav::test {
namespace {

using fixtures::makeRecord;
using fixtures::readFile;

// Cuts the text at each eol and drops the eol itself. Text after the last eol is not returned, so
// the check below fails the calling test when the final line end is missing. For example,
// "a\r\nb\r\n" gives {"a","b"} and ends with at == 6 == size. "a\r\nb" gives {"a"} with at == 3,
// so the check fails. Empty text gives no lines and passes.
std::vector<std::string> splitLines(const std::string& text, const std::string& eol) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Resuming at next + eol.size() steps over the whole two-byte "\r\n", so its '\n' is never taken
  // as the start of the next line.
  for (std::size_t next; (next = text.find(eol, at)) != std::string::npos; at = next + eol.size())
    lines.push_back(text.substr(at, next - at));
  // EXPECT rather than ASSERT, so the lines found so far are still returned to the caller.
  EXPECT_EQ(at, text.size()) << "text does not end with a line end";
  return lines;
}

// ---- info -------------------------------------------------------------------------------

TEST_F(CliFileTest, InfoCountsPositionsAndListsProblems) {
  // The position codes are 4, 4, 16, 0, 9, 9, 9. With record 3 then overwritten, the checks below
  // expect QUARTERBACK 2 (code 4), FREE SAFETY 1 (code 16), KICKER 3 (code 9) and CENTER 0 (code
  // 0).
  std::vector<PlayerRecord> recs{makeRecord(0, 4), makeRecord(1, 4), makeRecord(2, 16), makeRecord(3, 0),
                                 makeRecord(4, 9), makeRecord(5, 9), makeRecord(6, 9)};
  fixtures::setPosition(recs[3], -128);  // byte 0x80: shown unsigned, as every byte field
  fixtures::setNumber(recs[4], 40);
  fixtures::setStatus(recs[5], 5);
  // Slot 3 gets 0 in record 6 and 100 in record 5, and slot 17 gets 19 in record 0. All three fall
  // outside 20..99, so info reports them per slot as counts 2 and 1, not per record.
  fixtures::setRatingRaw(recs[6], 3, 0);
  fixtures::setRatingRaw(recs[5], 3, 100);
  fixtures::setRatingRaw(recs[0], 17, 19);
  // Seven trailing bytes after the seven records, reported as trailing_bytes 7.
  const auto path = league("player01.lge", recs, {1, 2, 3, 4, 5, 6, 7});

  auto r = runCliProgram({"info", path, "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json j = parseJson(r.out);
  // Key order is part of what is checked, not only the key set.
  EXPECT_EQ(keys(j), (std::vector<std::string>{"records", "trailing_bytes", "positions", "problems"}));
  EXPECT_EQ(j.at("records"), 7);
  EXPECT_EQ(j.at("trailing_bytes"), 7);
  // All 17 codes 0..16 are listed, even those with a count of 0, starting with CENTER.
  EXPECT_EQ(j.at("positions").size(), 17u);
  EXPECT_EQ(keys(j.at("positions")).front(), "CENTER");
  EXPECT_EQ(j.at("positions").at("QUARTERBACK"), 2);
  EXPECT_EQ(j.at("positions").at("KICKER"), 3);
  EXPECT_EQ(j.at("positions").at("FREE SAFETY"), 1);
  EXPECT_EQ(j.at("positions").at("CENTER"), 0);  // record 3 holds no position
  // Problems tied to one record come first, in record order. The ratings summaries follow with a
  // null record. Slot 17 is named SLOT17 here, not by the quarterback's name, because the summary
  // is per slot across all positions.
  EXPECT_EQ(j.at("problems"), Json::parse(R"([
      {"kind": "position", "record": 3, "details": {"position": 128}},
      {"kind": "number", "record": 4, "details": {"number": 40}},
      {"kind": "status", "record": 5, "details": {"status": 5}},
      {"kind": "ratings_out_of_range", "record": null, "details": {"slot": 3, "rating": "INJURY", "count": 2}},
      {"kind": "ratings_out_of_range", "record": null, "details": {"slot": 17, "rating": "SLOT17", "count": 1}}
  ])"));

  r = runCli({"info", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("records:        7\n"), std::string::npos) << r.out;
  // The text form lines up the position name, its code (9) and its count (3) in fixed columns.
  EXPECT_NE(r.out.find("KICKER            9        3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  record 5: status 5 is outside 0..4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  record 3: position byte 128 is outside 0..16\n"), std::string::npos) << r.out;
}

// ---- export -----------------------------------------------------------------------------

TEST_F(CliFileTest, ExportCsvQuotesWhereNeededAndDecodesWindows1252) {
  // Record a has every rating at 50, which gives the row of fifties below.
  auto a = makeRecord(0, 4, "JOS", "SMITH, JR", 50);  // name bytes are Windows-1252
  fixtures::setName1Raw(a, "JOS\xC9\x80");
  fixtures::setName2Raw(a, "SMITH, JR");
  // The embedded quote must come out doubled inside quotes, and the leading space must make the
  // field quoted. Status 3, rankable 0 and a raw 255 in slot 19 must be exported as they are, with
  // no range held.
  auto b = makeRecord(1, 2, "O\"NEIL", " LEE", 60);
  fixtures::setStatus(b, 3);
  fixtures::setRankable(b, 0);
  fixtures::setRatingRaw(b, 19, 255);
  auto c = makeRecord(2, 0);
  // -1 is stored as byte 255. It names no position, so position_name stays empty.
  fixtures::setPosition(c, -1);
  // The two trailing bytes do not show in the CSV, which has only a header and three rows.
  const auto path = league("player01.lge", {a, b, c}, {9, 9});

  auto r = runCli({"export", path});
  ASSERT_EQ(r.status, 0) << r.err;
  // CSV rows end in "\r\n", and splitLines also checks that the last row ends with one.
  const auto lines = splitLines(r.out, "\r\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "record,number,status,name1,name2,rankable,position,position_name,POS_RATING,ATHLETIC_ABILITY,FITNESS,"
            "INJURY,EXPERIENCE,SPEED,QUICKNESS,HANDS,FUMBLE,RUSHING,PASSING,BLOCK_P,BLOCK_R,TACKLING,PASS_RUSH,"
            "FIGHT_BLOCK,SLOT16,SLOT17,SLOT18,SLOT19");
  // Builds the 20 rating cells as ",v,v,...", appended after the eight leading columns.
  auto ratings = [](std::vector<int> v) {
    std::string s;
    for (int x : v) s += "," + std::to_string(x);
    return s;
  };
  std::vector<int> fifties(20, 50), sixties(20, 60);
  sixties[19] = 255;
  EXPECT_EQ(lines[1], "0,0,0,JOS\u00C9\u20AC,\"SMITH, JR\",1,4,QUARTERBACK" + ratings(fifties));
  EXPECT_EQ(lines[2], "1,1,3,\"O\"\"NEIL\",\" LEE\",0,2,TACKLE" + ratings(sixties));
  EXPECT_EQ(lines[3], "2,2,0,JOHN,SMITH,1,255," + ratings(fifties));  // a byte, as every byte field
}

// Slots 16..19 take names that depend on the position: quarterback (4), code 1, kicker (9), and
// generic SLOTnn for the out-of-range code 17. Slot 13 is TACKLING for every position.
TEST_F(CliFileTest, ExportJsonNamesTheGroupSlots) {
  auto qb = makeRecord(0, 4, "JOS", "A\"B");
  fixtures::setName1Raw(qb, "JOS\xC9\x92");
  // A quote, a backslash, a tab and byte 0x01 must all be escaped in the JSON, or the parser
  // rejects the output. Equality with the raw string proves that they round-trip.
  fixtures::setName2Raw(qb, "A\"B\\\t\x01");
  auto stray = makeRecord(2, 0);
  fixtures::setPosition(stray, 17);
  const auto path = league("player01.lge", {qb, makeRecord(1, 1), stray, makeRecord(3, 9)});
  auto r = runCli({"export", path, "--format=json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json j = parseJson(r.out);
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(j.at(0).at("name1"), "JOS\u00C9\u2019");
  EXPECT_EQ(j.at(0).at("name2"), "A\"B\\\t\x01");  // the reader refuses raw control characters
  // Returns the names of slots 16..19 after checking that there are 20 slots and that slot 13 is
  // TACKLING.
  auto tail = [&](std::size_t i) {
    auto k = keys(j.at(i).at("ratings"));
    EXPECT_EQ(k.size(), 20u);
    EXPECT_EQ(k[13], "TACKLING");
    return std::vector<std::string>(k.begin() + 16, k.end());
  };
  EXPECT_EQ(tail(0), (std::vector<std::string>{"PRESSURE", "READ COVERAGE", "ROLL RIGHT", "ROLL LEFT"}));
  EXPECT_EQ(tail(1), (std::vector<std::string>{"SNAP", "SLOT17", "SLOT18", "SLOT19"}));
  EXPECT_EQ(tail(2), (std::vector<std::string>{"SLOT16", "SLOT17", "SLOT18", "SLOT19"}));
  EXPECT_EQ(tail(3), (std::vector<std::string>{"LENGTH", "ACCURACY", "HEIGHT", "ONSIDE"}));
  // HEIGHT is slot 18 for a kicker, and it holds the default 50 that makeRecord gives.
  EXPECT_EQ(j.at(3).at("ratings").at("HEIGHT"), 50);
  // An out-of-range code exports as a null position name with the raw code kept in position_code.
  EXPECT_EQ(j.at(2).at("position"), nullptr);
  EXPECT_EQ(j.at(2).at("position_code"), 17);
}

// ---- import -----------------------------------------------------------------------------

// The CSV with the cell of record `record`, column `column` (0-based) replaced; the names
// of the sample league hold no comma, so splitting at commas is enough here.
std::string editCell(const std::string& csv, std::size_t record, std::size_t column, const std::string& value) {
  auto lines = splitLines(csv, "\r\n");
  std::vector<std::string> cells;
  std::stringstream in(lines.at(record + 1));
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  // getline yields no cell after a trailing comma, so an empty last field is added back. Without
  // it the row would lose a column. For example, "1,2," reads as {"1","2"} and becomes
  // {"1","2",""}.
  if (lines.at(record + 1).back() == ',') cells.push_back("");
  cells.at(column) = value;
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + cells[i];
  lines[record + 1] = line;
  std::string out;
  // Every line gets "\r\n" back, matching the export's line ends.
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Every byte a name can hold leaves as Windows-1252 text and comes back as that byte.
TEST_F(CliFileTest, ImportTakesEveryNameByteBackExactly) {
  // Packs the bytes 1..255 into names of up to 10 and 22 bytes, 32 per record. That gives 8
  // records, the last holding 10 + 21 bytes. Byte 0 is not used.
  std::vector<PlayerRecord> recs;
  for (int b = 1; b < 256;) {
    std::string name1, name2;
    while (name1.size() < 10 && b < 256) name1 += static_cast<char>(b++);
    while (name2.size() < 22 && b < 256) name2 += static_cast<char>(b++);
    auto r = makeRecord(static_cast<std::uint16_t>(recs.size()), 0);
    fixtures::setName1Raw(r, name1);
    fixtures::setName2Raw(r, name2);
    recs.push_back(r);
  }
  const auto path = league("player01.lge", recs);
  const auto bytes = readFile(path);
  const auto when = mtime(path);
  auto r = runCli({"export", path});
  ASSERT_EQ(r.status, 0) << r.err;
  // The export must hold these UTF-8 forms, including "\xC2\x81", which is the UTF-8 of U+0081.
  for (const char* shown : {"\u20AC", "\xC2\x81", "\u2019", "\u00FF"}) EXPECT_NE(r.out.find(shown), std::string::npos) << shown;
  r = runCli({"import", path, text("names.csv", r.out)});
  ASSERT_EQ(r.status, 0) << r.err;
  // expectUntouched also compares the mtime, so importing the league's own export must find no
  // change and write nothing at all.
  expectUntouched(path, bytes, when);
}

// Each test starts from a 40-record league and csv, its own fresh export. edited() returns that
// CSV with one cell replaced.
class CliImportTest : public CliFileTest {
 protected:
  void SetUp() override {
    recs = fixtures::sampleLeague(40, 7);
    path = league("player07.lge", recs, {1, 2, 3});
    before = readFile(path);
    when = mtime(path);
    auto r = runCli({"export", path});
    ASSERT_EQ(r.status, 0) << r.err;
    csv = r.out;
  }
  std::string edited(std::size_t record, std::size_t column, const std::string& value) const {
    return editCell(csv, record, column, value);
  }

  std::vector<PlayerRecord> recs;
  std::string path, csv;
  std::vector<std::uint8_t> before;
  std::filesystem::file_time_type when;
};

// After the eight leading columns (record through position_name), rating slot s sits in column 8 +
// s. SPEED is slot 5, so it is column 13.
constexpr std::size_t kSpeedColumn = 8 + 5;

TEST_F(CliImportTest, UnchangedCsvWritesNothing) {
  auto r = runCli({"import", path, text("a.csv", csv)});
  ASSERT_EQ(r.status, 0) << r.err;
  expectUntouched(path, before, when);
  // Line feeds alone, as some tools write them, read the same.
  std::string lf = csv;
  // Dropping every '\r' leaves lines ended by '\n' alone.
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  r = runCli({"import", path, text("b.csv", lf)});
  ASSERT_EQ(r.status, 0) << r.err;
  expectUntouched(path, before, when);
}

TEST_F(CliImportTest, OneEditedRatingChangesExactlyThatByte) {
  struct Case { std::size_t record; std::string typed; std::uint8_t stored; };
  // 77 is stored as typed. 150 is held to 99 and 3 to 20. 20 is the lower bound and stays 20.
  // Record 39 is the last record.
  for (const auto& c : {Case{5, "77", 77}, Case{9, "150", 99}, Case{11, "3", 20}, Case{39, "20", 20}}) {
    SCOPED_TRACE(c.typed);
    auto expected = readFile(path);
    const std::size_t at = c.record * kRecordSize + kRatingOffset + 5;
    expected[at] = c.stored;
    // The CSV is exported again in each pass, because an earlier case's write would otherwise be
    // undone by the stale cell values.
    const auto fresh = runCli({"export", path}).out;  // the earlier cases changed the file
    auto r = runCli({"import", path, text("e.csv", editCell(fresh, c.record, kSpeedColumn, c.typed)), "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(path), expected);
    // The value held within 20..99 is told beside the one written.
    const Json change = parseJson(r.out).at("changes").at(0);
    EXPECT_EQ(change.at("typed"), std::stoi(c.typed));
    EXPECT_EQ(change.at("new"), c.stored);
  }
  // The text report lays out old, typed and new in columns. Here 250 was typed and 99 stored.
  auto r = runCli({"import", path, text("f.csv", editCell(runCli({"export", path}).out, 2, kSpeedColumn, "250"))});
  EXPECT_NE(r.out.find("old  typed  new\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  250   99\n"), std::string::npos) << r.out;
}

// As a spreadsheet saves it again: a byte-order mark, every field quoted, the columns in
// another order, and empty rows below the data (a blank line, a row of empty cells).
TEST_F(CliImportTest, SpreadsheetResaveWithOneEditChangesThatByte) {
  // Picks a value different from the current speed, so that the import must change exactly one
  // byte and is not a no-op.
  const std::uint8_t typed = recs[5].rating(5) == 77 ? 78 : 77;
  const auto lines = splitLines(edited(5, kSpeedColumn, std::to_string(typed)), "\r\n");
  std::string resaved = "\xEF\xBB\xBF";
  std::size_t columns = 0;
  for (const auto& line : lines) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    columns = cells.size();
    std::string row;
    // Writes the cells in reverse order, each quoted. The import must therefore match columns by
    // header name, not by position.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) row += (row.empty() ? "\"" : ",\"") + *it + "\"";
    resaved += row + "\r\n";
  }
  // With 28 columns, this appends a row of 27 commas (all cells empty) and then a blank line. Both
  // must be ignored.
  resaved += std::string(columns - 1, ',') + "\r\n\r\n";
  auto expected = before;
  expected[5 * kRecordSize + kRatingOffset + 5] = typed;
  auto r = runCli({"import", path, text("resaved.csv", resaved)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(path), expected);
}

// Spreadsheets of many locales save with semicolons, or with tabs as "text".
TEST_F(CliFileTest, ImportTakesSemicolonsAndTabs) {
  // name2 holds a semicolon. It is quoted only where semicolons separate the fields.
  auto b = makeRecord(1, 0, "JOHN", "SMITH;JR");
  const std::vector<PlayerRecord> recs{makeRecord(0, 4), b};
  struct Case { std::string name, csv; };
  // Each CSV names only some columns and one row. "pass-block" must be taken as slot 11, as the
  // byte set below shows.
  const std::vector<Case> cases{
      {"semicolons", "record;name2;SPEED;pass-block\r\n1;\"SMITH;JR\";61;62\r\n"},
      {"tabs", "record\tname2\tSPEED\tpass-block\n1\tSMITH;JR\t61\t62\n"},
      {"commas", "record,name2,SPEED,pass-block\r\n1,SMITH;JR,61,62\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh league for each case, since the previous case wrote 61 and 62.
    const auto path = league("player01.lge", recs);
    auto expected = readFile(path);
    expected[kRecordSize + kRatingOffset + 5] = 61;
    expected[kRecordSize + kRatingOffset + 11] = 62;
    auto r = runCli({"import", path, text("a.csv", c.csv)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(path), expected);
  }
}

// A CSV saved in the system's code page, or read as one and saved again as UTF-8, keeps the
// plain letters of the names and changes the others: said as such, not as another league.
TEST_F(CliFileTest, ImportSaysWhenNamesDifferOnlyInTheirEncoding) {
  const auto path = league("player01.lge", {makeRecord(0, 4, "JOS\u00C9", "MU\u00D1OZ"), makeRecord(1, 0)});
  const auto bytes = readFile(path);
  const std::string header = "record,name1,name2,SPEED\r\n1,JOHN,SMITH,60\r\n";
  struct Case { std::string name, row, message; };
  // Rows are counted with the header as row 1, so record 0's row is row 3. Only raw accented bytes
  // and their mojibake get the encoding message. A different spelling gets the plain mismatch
  // message.
  const std::vector<Case> cases{
      {"Windows-1252", "0,JOS\xC9,MU\xD1OZ,60", "column name1: differs from record 0 of " + path +
                                                    " (\"JOS\u00C9\") only in its accented letters: the CSV was saved in "
                                                    "another encoding than the export's UTF-8"},
      {"UTF-8 read as Windows-1252", "0,JOS\u00C3\u2030,MU\u00C3\u2018OZ,60", "column name1: differs from record 0"},
      {"another name", "0,JOSE,MU\u00D1OZ,60", "column name1: \"JOSE\" differs from record 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = runCli({"import", path, text("a.csv", header + c.row + "\r\n")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("a.csv: row 3, " + c.message), std::string::npos) << r.err;
    expectOneErrorLine(r);
  }
  // The valid row for record 1 is not written either, since each case exits 2.
  EXPECT_EQ(readFile(path), bytes);
}

TEST_F(CliImportTest, DryRunShowsTheChangeAndWritesNothing) {
  const std::uint8_t old = recs[5].rating(5);
  const int typed = old == 77 ? 78 : 77;
  auto r = runCli({"import", path, text("e.csv", edited(5, kSpeedColumn, std::to_string(typed))), "--dry-run"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("SPEED"), std::string::npos) << r.out;
  // The summary states the count in the conditional, and --dry-run must still leave the bytes and
  // mtime alone.
  EXPECT_NE(r.out.find("1 rating would change"), std::string::npos) << r.out;
  expectUntouched(path, before, when);
}

TEST_F(CliImportTest, RefusesTheWholeFileForAnyBadRow) {
  // Every case also carries a good edit in an earlier row, which must not be written either.
  struct Case { std::string name; std::string csv; std::string message; };
  // Record 1's speed is set to 21 in every case, so each case also proves that a valid earlier row
  // is not written.
  const std::string good = edited(1, kSpeedColumn, "21");
  // Record 39 is the last data row, which is row 41 counting the header.
  auto withLast = [&](std::size_t column, const std::string& value) { return editCell(good, 39, column, value); };
  // "40" names a record one past the last of 0..39. "1" makes record 1 appear twice. Column 3 is
  // name1 and column 6 is position. The "missing field" row is row 42. The substr drops the final
  // "\r\n" so that x"y ends the last field.
  const std::vector<Case> cases{
      {"not a number", withLast(kSpeedColumn, "fast"), "row 41, column SPEED"},
      {"above 255", withLast(kSpeedColumn, "256"), "row 41, column SPEED"},
      {"negative", withLast(kSpeedColumn, "-1"), "row 41, column SPEED"},
      {"empty rating", withLast(8 + 19, ""), "row 41, column SLOT19"},
      {"record past the end", withLast(0, "40"), "row 41, column record"},
      {"record twice", withLast(0, "1"), "record 1 appears twice"},
      {"another league's name", withLast(3, "NOBODY"), "row 41, column name1"},
      {"another position", withLast(6, "3"), "row 41, column position"},
      {"missing field", good + "1,2,3\r\n", "row 42"},
      {"open quote", good + "\"39,1\r\n", "not closed"},
      {"quote inside a field", good.substr(0, good.size() - 2) + "x\"y\r\n", "quote"},
      {"unknown column", "record,SPEEED\r\n1,50\r\n", "unknown column \"SPEEED\""},
      {"no record column", "SPEED\r\n50\r\n", "no \"record\" column"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = runCli({"import", path, text("bad.csv", c.csv)});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    expectOneErrorLine(r);
    // Every failure must exit 2 with a single error line and leave both the bytes and the mtime
    // unchanged.
    expectUntouched(path, before, when);
  }
}

// ---- diff -------------------------------------------------------------------------------

TEST_F(CliFileTest, DiffListsRatingChangesAndOtherBytes) {
  auto recs = fixtures::sampleLeague(12, 3);
  // Record 2 becomes a quarterback, so slot 19 is named ROLL LEFT. Record 7 gets code 0, and its
  // slot 0 is POS_RATING.
  fixtures::setPosition(recs[2], 4);
  fixtures::setPosition(recs[7], 0);
  auto changed = recs;
  fixtures::setRatingRaw(changed[2], 19, 31);
  fixtures::setRatingRaw(changed[7], 0, 99);
  // Flipping the low bit of byte 100 changes a byte outside the ratings. It is reported only by
  // record number, in other_changes.
  fixtures::setByte(changed[10], 100, changed[10].bytes()[100] ^ 1);  // not a rating
  const auto oldPath = league("old.lge", recs), newPath = league("new.lge", changed);

  auto r = runCli({"diff", oldPath, newPath, "--format", "json"});
  ASSERT_EQ(r.status, 1) << r.err;  // as diff(1): they differ
  const Json j = parseJson(r.out);
  ASSERT_EQ(j.at("changes").size(), 2u);
  const Json& c0 = j.at("changes").at(0);
  EXPECT_EQ(keys(c0), (std::vector<std::string>{"record", "name", "position", "slot", "rating", "old", "new"}));
  EXPECT_EQ(c0.at("record"), 2);
  // The name is name1 and name2 joined by a space and converted to UTF-8.
  EXPECT_EQ(c0.at("name"), nameToUtf8(recs[2].name1() + " " + recs[2].name2()));
  EXPECT_EQ(c0.at("position"), "QUARTERBACK");
  EXPECT_EQ(c0.at("rating"), "ROLL LEFT");
  EXPECT_EQ(c0.at("old"), recs[2].rating(19));
  EXPECT_EQ(c0.at("new"), 31);
  EXPECT_EQ(j.at("changes").at(1).at("rating"), "POS_RATING");
  EXPECT_EQ(j.at("changes").at(1).at("new"), 99);
  ASSERT_EQ(j.at("other_changes").size(), 1u);
  EXPECT_EQ(j.at("other_changes").at(0), 10);

  r = runCli({"diff", oldPath, newPath, "--format", "csv"});
  ASSERT_EQ(r.status, 1) << r.err;
  const auto lines = splitLines(r.out, "\r\n");
  // The header, the two rating changes and one line for the other bytes make four lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "record,name,position,rating,old,new");
  EXPECT_EQ(lines[1].substr(0, 2), "2,");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 3), ",31");
  EXPECT_NE(lines[3].find("bytes outside the ratings differ"), std::string::npos);

  r = runCli({"diff", oldPath, oldPath});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "no differences\n");
}

TEST_F(CliFileTest, DiffReportsTrailingBytesThatDiffer) {
  const auto recs = fixtures::sampleLeague(3);
  // Both files hold the same 3 records, and only the middle trailing byte differs.
  const auto a = league("a.lge", recs, {1, 2, 3}), b = league("b.lge", recs, {1, 9, 3});
  auto r = runCli({"diff", a, b});
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "the 3 bytes after the last whole record differ\n");
  r = runCli({"diff", a, b, "--format", "json"});
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(parseJson(r.out).at("trailing_bytes_differ").get<bool>()) << r.out;
  r = runCli({"diff", a, b, "--format", "csv"});
  ASSERT_EQ(r.status, 1) << r.err;
  // With the columns record, name, position, rating, old and new, the message sits in the fourth
  // (rating) column, giving three leading commas and two trailing ones.
  EXPECT_EQ(splitLines(r.out, "\r\n").back(), ",,,the 3 bytes after the last whole record differ,,");
  r = runCli({"diff", a, a, "--format", "json"});
  EXPECT_FALSE(parseJson(r.out).at("trailing_bytes_differ").get<bool>()) << r.out;
}

TEST_F(CliFileTest, DiffRefusesFilesOfDifferentLengths) {
  // b has one trailing byte and a none, so their lengths differ by one and diff refuses with exit
  // 2.
  const auto a = league("a.lge", fixtures::sampleLeague(3)), b = league("b.lge", fixtures::sampleLeague(3), {0});
  auto r = runCli({"diff", a, b});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("differ in length"), std::string::npos) << r.err;
  expectOneErrorLine(r);
}

// ---- set --------------------------------------------------------------------------------

TEST_F(CliFileTest, SetWritesOneRatingHeldWithinRange) {
  // The positions are 4 (quarterback), 9 (kicker), 10 and 1. These give slot 19 ROLL LEFT, slot 18
  // HEIGHT, slot 18 intercept and slot 16 SNAP.
  const std::vector<PlayerRecord> recs{makeRecord(0, 4), makeRecord(1, 9), makeRecord(2, 10), makeRecord(3, 1)};
  struct Case { std::string record, rating, value; std::size_t slot; std::uint8_t stored; };
  // Rating names match regardless of case, a bare number names the slot, and "+45" is read as 45.
  // 150 and 3 are held to 99 and 20.
  const std::vector<Case> cases{
      {"0", "roll left", "61", 19, 61},   {"0", "Speed", "150", 5, 99},    {"1", "HEIGHT", "3", 18, 20},
      {"2", "intercept", "20", 18, 20},   {"3", "SNAP", "99", 16, 99},     {"3", "19", "44", 19, 44},
      {"1", "0", "+45", 0, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rating);
    const auto path = league("player01.lge", recs);
    auto expected = readFile(path);
    expected[std::stoul(c.record) * kRecordSize + kRatingOffset + c.slot] = c.stored;
    auto r = runCli({"set", path, "--record", c.record, "--rating", c.rating, "--value", c.value, "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(path), expected);
    const Json change = parseJson(r.out).at("changes").at(0);
    EXPECT_EQ(change.at("typed"), std::stoi(c.value));
    EXPECT_EQ(change.at("new"), c.stored);
  }
  // A value held within 20..99 is told, also when it changes nothing.
  const auto path = league("player01.lge", recs);
  // Both runs use this one file, so the second starts from the 99 that the first stored. It
  // reports the held value even though no byte changes.
  auto r = runCli({"set", path, "--record", "1", "--rating", "HEIGHT", "--value", "150"});
  EXPECT_EQ(r.out, "record 1 (JOHN SMITH, KICKER) HEIGHT: 50 -> 99 (150 typed, held within 20..99)\n");
  r = runCli({"set", path, "--record", "1", "--rating", "HEIGHT", "--value", "120"});
  EXPECT_EQ(r.out, "record 1 (JOHN SMITH, KICKER) HEIGHT: 99 -> 99 (120 typed, held within 20..99; unchanged)\n");
}

// ---- bad usage, missing files and the File/Open rules ------------------------------------

TEST_F(CliFileTest, BadUsageExitsTwoAndLeavesTheFileAlone) {
  const auto path = league("player01.lge", {makeRecord(0, 4), makeRecord(1, 2)});
  const auto bytes = readFile(path);
  const auto when = mtime(path);
  // With only records 0 and 1, "2" is past the end. SNAP does not apply to the quarterback, ROLL
  // LEFT does not apply to the tackle, and slot 20 is outside 0..19. Every case must exit 2 with
  // empty standard output.
  const std::vector<std::vector<std::string>> cases{
      {},
      {"frobnicate", path},
      {"info"},
      {"info", path, path},
      {"info", path, "--format", "xml"},
      {"info", path, "--format", "two\nlines"},  // still one line on standard error
      {"info", path, "--verbose"},
      {"export", path, "--format"},
      {"set", path, "--record", "0", "--rating", "SPEED"},
      {"set", path, "--record", "2", "--rating", "SPEED", "--value", "50"},
      {"set", path, "--record", "-1", "--rating", "SPEED", "--value", "50"},
      {"set", path, "--record", "x", "--rating", "SPEED", "--value", "50"},
      {"set", path, "--record", "0", "--rating", "SNAP", "--value", "50"},
      {"set", path, "--record", "1", "--rating", "ROLL LEFT", "--value", "50"},
      {"set", path, "--record", "0", "--rating", "20", "--value", "50"},
      {"set", path, "--record", "0", "--rating", "SPEED", "--value", "fifty"},
      {"set", path, "--record", "0", "--rating", "SPEED", "--value", "50", "--value", "51"},
      {"set", path, "--record", "0", "--rating", "SPEED", "--value", "50", "--dry-run"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    auto r = runCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    expectOneErrorLine(r);
    expectUntouched(path, bytes, when);
  }
}

// diff says trouble with 2, since its 1 means that the leagues differ.
TEST_F(CliFileTest, MissingFileExitsOneAndIsNotCreated) {
  // player09.lge is never created. Each command must name it in one error line and must not create
  // it by opening it.
  const auto missing = (dir / "player09.lge").string();
  const auto csv = text("a.csv", "record,SPEED\r\n");
  const auto other = league("player01.lge", {makeRecord(0, 4)});
  struct Case { std::vector<std::string> args; int status; };
  const std::vector<Case> cases{
      {{"info", missing}, 1},
      {{"export", missing}, 1},
      {{"show", missing}, 1},
      {{"stats", missing, "--position", "QB", "--rating", "SPEED"}, 1},
      {{"set", missing, "--record", "0", "--rating", "SPEED", "--value", "50"}, 1},
      {{"import", missing, csv}, 1},
      {{"diff", missing, other}, 2},
      {{"diff", other, missing}, 2},
  };
  // Every command exits 1 here except diff, which exits 2.
  for (const auto& [args, status] : cases) {
    SCOPED_TRACE(args[0]);
    auto r = runCli(args);
    EXPECT_EQ(r.status, status);
    EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
    expectOneErrorLine(r);
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
  auto r = runCli({"import", other, (dir / "none.csv").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("none.csv"), std::string::npos) << r.err;
  // A CSV that cannot be read is a file error, not a CSV without a header.
  r = runCli({"import", other, dir.path().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(dir.path().string() + ": is a directory"), std::string::npos) << r.err;
  expectOneErrorLine(r);
}

// From here on the built program runs, so that main's exit statuses, streams and a write
// through it are covered too.

TEST_F(CliFileTest, DevicesAreNotPlayerFiles) {
  // /dev/zero would be read without end.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", "/dev/zero"}, {"export", "/dev/zero"},
        {"rank", "/dev/zero", "--position", "QB", "--rating", "SPEED"}}) {
    SCOPED_TRACE(args[0]);
    // Each command must stop at the file-type check with exit 1, rather than reading the device.
    auto r = runCliProgram(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/dev/zero: is not a regular file"), std::string::npos) << r.err;
    expectOneErrorLine(r);
  }
}

TEST_F(CliFileTest, ReadOnlyFileCannotBeWritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  const auto path = league("player01.lge", {makeRecord(0, 4)});
  // Leaves only read permission for the owner, so set must fail with exit 1 while info and rank,
  // which only read, still succeed.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  auto r = runCliProgram({"set", path, "--record", "0", "--rating", "SPEED", "--value", "60"});
  EXPECT_EQ(r.status, 1);
  expectOneErrorLine(r);
  EXPECT_EQ(runCliProgram({"info", path}).status, 0);
  EXPECT_EQ(runCliProgram({"rank", path, "--position", "QB", "--rating", "SPEED"}).status, 0);
}

TEST_F(CliFileTest, WritingCommandsApplyTheOpenRules) {
  const std::vector<PlayerRecord> recs{makeRecord(0, 4)};
  const std::vector<std::string> setArgs{"--record", "0", "--rating", "SPEED", "--value", "60"};
  auto set = [&](const std::string& path, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"set", path};
    args.insert(args.end(), setArgs.begin(), setArgs.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return runCliProgram(args);
  };
  // Uppercase names beginning with T are refused for writing with exit 2, even with --yes and even
  // for an import --dry-run. The exact message, including its space before the newline, is
  // checked.
  for (const std::string name : {"TEAM01.LGE", "T.LGE", "TPLAYERS.LGE"}) {
    const auto path = league(name, recs);
    const auto bytes = readFile(path);
    auto r = set(path, {"--yes"});
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(r.err, "tavrolin-cli: " + path + ": Pick a playerxx.lge file not a teamxx.lge file \n");
    r = runCliProgram({"import", path, text("a.csv", "record,SPEED\r\n0,60\r\n"), "--dry-run"});
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_EQ(runCliProgram({"info", path}).status, 0) << "reading is not refused";
  }
  const auto def = league("DEFPLYRS.LGE", recs);
  const auto bytes = readFile(def);
  // DEFPLYRS.LGE is written only with --yes. Without it the run exits 2 and the message names the
  // option.
  auto r = set(def);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(def), bytes);
  EXPECT_EQ(set(def, {"--yes"}).status, 0);
  EXPECT_EQ(readFile(def)[kRatingOffset + 5], 60);
  // The lowercase spellings are caught by neither rule and are written without --yes.
  for (const std::string name : {"team01.lge", "defplyrs.lge"}) {
    const auto path = league(name, recs);
    EXPECT_EQ(set(path).status, 0) << name;
    EXPECT_EQ(readFile(path)[kRatingOffset + 5], 60) << name;
  }
}

// The rules look at the name typed and at the name of the file that it finally leads to.
TEST_F(CliFileTest, WritingCommandsApplyTheOpenRulesThroughLinks) {
  const std::vector<PlayerRecord> recs{makeRecord(0, 4)};
  const auto team = league("TEAM01.LGE", recs), def = league("DEFPLYRS.LGE", recs);
  const auto player = league("player01.lge", recs);
  auto real = [](const std::string& path) { return std::filesystem::canonical(path).string(); };
  // Creates a relative link in dir that names only the target's file name, which resolves because
  // every league is written into dir.
  auto link = [&](const std::string& name, const std::string& target) {
    std::filesystem::create_symlink(std::filesystem::path(target).filename(), dir / name);
    return (dir / name).string();
  };
  struct Case { std::string path; std::vector<std::string> extra; int status; std::string message; };
  // The typed name and the final target are both checked. A player link to a team file is refused,
  // and so is a team-named link to a player file. A chain of two links is followed to TEAM01.LGE.
  const std::vector<Case> cases{
      {link("player05.lge", team), {"--yes"}, 2, "player05.lge (leads to " + real(team) + "): Pick a playerxx.lge"},
      {link("player06.lge", def), {}, 2, "player06.lge (leads to " + real(def) + "): the league's default player file"},
      {link("player07.lge", def), {"--yes"}, 0, ""},
      {link("TEAM02.LGE", player), {"--yes"}, 2, "TEAM02.LGE (leads to " + real(player) + "): Pick a playerxx.lge"},
      {link("player08.lge", link("player09.lge", team)), {"--yes"}, 2, "(leads to " + real(team) + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // canonical follows the links, so the bytes compared are those of the real target.
    const auto target = std::filesystem::canonical(c.path);
    const auto before = readFile(target);
    std::vector<std::string> args{"set", c.path, "--record", "0", "--rating", "SPEED", "--value", "61"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto r = runCli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(readFile(target), before);
    }
  }
  // Only the player07.lge case, which passed --yes, writes into DEFPLYRS.LGE.
  EXPECT_EQ(readFile(def)[kRatingOffset + 5], 61);
}

TEST(Cli, HelpAndVersion) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--version"}, {"info", "--help"}, {"set", "--help"}}) {
    // Help and version print to standard output, exit 0 and leave standard error empty, also after
    // a command name.
    auto r = runCliProgram(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_FALSE(r.out.empty());
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(runCliProgram({"--version"}).out.rfind("tavrolin-cli ", 0), 0u);
  EXPECT_EQ(runCliProgram({"-V"}).out, runCliProgram({"--version"}).out);
  // The help text lists diff, indented by two spaces.
  EXPECT_NE(runCliProgram({"--help"}).out.find("\n  diff    "), std::string::npos);
}

}  // namespace
}  // namespace tav::test
