// The history's lines without a file: a change and its line give each other back, a line
// written by hand in another shape reads as the same change, and a line that does not say a
// change whole is refused with the reason.
#include "history/history_format.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tav {
namespace {

HistoryEntry entry(std::int64_t id, ChangeAction action, std::vector<RatingChange> changes) {
  HistoryEntry e;
  e.id = id;
  // A fixed time lets an entry read back from its line compare equal to the one that was written.
  e.time = "2026-12-12T18:04:11Z";
  e.source = kSourceCli;
  e.action = std::move(action);
  // The counts are taken before `changes` is moved out, because after the move the vector would be
  // empty. Because `players` and `ratings` are derived from the same list, they always agree with
  // it, which `parseEntry` demands.
  e.players = recordsIn(changes);
  e.ratings = changes.size();
  e.changes = std::move(changes);
  return e;
}

// Builds an action of the adjust kind that carries the positions and amounts a pass names.
ChangeAction pass(std::vector<std::string> positions, std::vector<std::pair<std::string, int>> amounts) {
  ChangeAction a(kAdjustKind);
  a.positions = std::move(positions);
  a.amounts = std::move(amounts);
  return a;
}

ChangeAction undoOf(std::int64_t id) {
  ChangeAction a(kUndoKind);
  a.undoes = id;
  return a;
}

// Every rating of the largest league.
std::vector<RatingChange> everyRating() {
  // Changes are produced record by record, and slot by slot within each record, which is the
  // ascending order the parser requires. Each old value, 200 + slot, differs from the new value of
  // 20, so none counts as a change that changes nothing.
  std::vector<RatingChange> all;
  for (std::uint32_t r = 0; r < 32767; ++r)
    for (std::uint8_t s = 0; s < kRatingCount; ++s) all.push_back({r, s, static_cast<std::uint8_t>(200 + s), 20});
  return all;
}

// Returns the `what()` text of the `invalid_argument` that `parseEntry` throws. A line that parses
// without throwing returns "(read)", so the test fails on a mismatch rather than an exception. Any
// other exception type escapes and fails the test.
std::string refusal(std::string_view line, std::int64_t previousId = 0) {
  try {
    parseEntry(line, previousId);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "(read)";
}

TEST(HistoryFormat, AChangeAndItsLineGiveEachOtherBack) {
  // The edge cases are an undo with an empty change list, names that hold quotes, backslashes, a
  // newline and a control byte, amounts at -32768 and 32767 (40000 is refused in the next test),
  // and the largest league.
  const std::vector<std::pair<const char*, HistoryEntry>> cases{
      {"a pass", entry(7, pass({"QB", "RB"}, {{"speed", 3}, {"tackling", -2}}), {{2, 5, 50, 53}, {2, 13, 40, 38}, {7, 5, 60, 63}})},
      {"a typed rating", entry(1, ChangeAction(kTypedRatingKind), {{4, 19, 0, 99}})},
      {"an undo", entry(9, undoOf(7), {{2, 5, 53, 50}})},
      {"an undo that needed nothing", entry(3, undoOf(2), {})},
      {"names with quotes and breaks", entry(2, pass({"Q\"B", "back\\slash"}, {{"line\nbreak", -32768}, {"\x01", 32767}}), {{0, 0, 1, 2}})},
      {"the largest change", entry(1000, ChangeAction(kImportKind), everyRating())},
  };
  for (const auto& [name, e] : cases) {
    SCOPED_TRACE(name);
    const std::string line = entryLine(e);
    ASSERT_EQ(line.back(), '\n');
    // `entryLine` always ends in a newline. The view drops that newline so the checks below see
    // the bare line.
    const std::string_view text(line.data(), line.size() - 1);
    // The escaping must keep the newline inside "line\nbreak" from splitting the entry into two
    // lines.
    EXPECT_EQ(text.find('\n'), std::string_view::npos) << "one line";
    // Passing `e.id - 1` as the previous id makes each case's id the next one in sequence. For the
    // undo cases it also places the undone id (7, or 2) below the entry's own id (9, or 3).
    EXPECT_EQ(parseEntry(text, e.id - 1), e);
    EXPECT_EQ(leadingId(text), e.id);
    // The third argument `false` still reads `players` and `ratings` but leaves the change list
    // empty, so the expected entry is a copy with its changes cleared.
    HistoryEntry counted = e;
    counted.changes.clear();
    EXPECT_EQ(parseEntry(text, e.id - 1, false), counted) << "counted, not listed";
  }
}

TEST(HistoryFormat, OddButValidLinesReadAsTheChangeTheySay) {
  // On the line, record 12's two changes share one list, [12,5,64,70,6,20,21]: the record number
  // followed by slot, old, new triples. That gives 2 players and 3 ratings.
  const HistoryEntry set = entry(5, ChangeAction(kSetKind), {{12, 5, 64, 70}, {12, 6, 20, 21}, {30, 0, 99, 20}});
  const std::vector<std::pair<const char*, std::string>> cases{
      {"members in another order",
       R"({"changes":[[12,5,64,70,6,20,21],[30,0,99,20]],"ratings":3,"players":2,"action":"set","source":"cli","time":"2026-12-12T18:04:11Z","id":5})"},
      {"blanks between the tokens",
       " { \"id\" : 5 , \"time\":\"2026-12-12T18:04:11Z\",\t\"source\":\"cli\",\"action\":\"set\",\"players\":2,"
       "\"ratings\":3,\"changes\":[ [12, 5,64,70, 6,20,21] , [30,0,99,20] ] } "},
      {"members it does not know",
       R"({"id":5,"note":{"by":["me",null,true,1.5,{"x":[]}]},"time":"2026-12-12T18:04:11Z","source":"cli","action":"set","players":2,"ratings":3,"v":-1e99,"changes":[[12,5,64,70,6,20,21],[30,0,99,20]]})"},
      {"texts written with escapes",
       R"({"id":5,"time":"2026-12-12T18:04:11\u005a","source":"c\u006ci","action":"set","players":2,"ratings":3,"changes":[[12,5,64,70,6,20,21],[30,0,99,20]]})"},
      {"an undo's member on another change",
       R"({"id":5,"time":"2026-12-12T18:04:11Z","source":"cli","action":"set","undoes":99,"players":2,"ratings":3,"changes":[[12,5,64,70,6,20,21],[30,0,99,20]]})"},
  };
  for (const auto& [name, line] : cases) {
    SCOPED_TRACE(name);
    // A previous id of 4 makes id 5 the next one in sequence for every variant.
    EXPECT_EQ(parseEntry(line, 4), set);
  }
}

TEST(HistoryFormat, RefusesALineThatDoesNotSayAChangeWhole) {
  // `good` is a line with its opening `{"id":` part removed. `with` puts back `{"id":3,` and adds
  // the members given, so each case changes just one thing.
  const std::string good = R"("time":"t","source":"cli","action":"set","players":1,"ratings":1,"changes":[[0,5,50,60]]})";
  const auto with = [&](const std::string& members) { return "{\"id\":3," + members; };
  // With a previous id of 2, id 3 is the one expected. An undo must name an id below its own, so
  // "undoes" of 3 (itself) is refused just like 7. The value 99999999999999999999 does not fit in
  // 64 bits, and 9223372036854775807 is the largest 64-bit signed value, which leaves no id to
  // follow it. Byte positions count from one: the good line is 97 bytes long, so the trailing x is
  // byte 98, and the bad byte after the 16 bytes `{"id":3,"time":"` is byte 17. The nesting depth
  // limit applies even inside "x", a member that is otherwise ignored.
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"id":3,"time":"t","source":"cli","action":"undo","undoes":3,"players":0,"ratings":0,"changes":[]})",
       "\"undoes\" names no change before it"},
      {R"({"id":3,"time":"t","source":"cli","action":"undo","undoes":7,"players":0,"ratings":0,"changes":[]})",
       "\"undoes\" names no change before it"},
      {R"({"id":3,"time":"t","source":"cli","action":"undo","players":0,"ratings":0,"changes":[]})", "no \"undoes\""},
      {"{\"id\":2," + good, "\"id\" does not count up"},
      {R"({"id":3,"source":"cli","action":"set","players":1,"ratings":1,"changes":[[0,5,50,60]]})", "no \"time\""},
      {with(R"("id":3,)" + good), "\"id\" twice"},
      {with(R"("time":5,"source":"cli","action":"set","players":1,"ratings":1,"changes":[[0,5,50,60]]})"), "\"time\" is not a text"},
      {"{\"id\":\"3\"," + good, "\"id\" is not a whole number"},
      {"{\"id\":3.0," + good, "\"id\" is not a whole number"},
      {"{\"id\":99999999999999999999," + good, "\"id\" is not a whole number"},
      {"{\"id\":9223372036854775807," + good, "\"id\" is out of range"},
      {with(R"("time":"t","source":"cli","action":"set","players":1,"ratings":1,"changes":{}})"), "\"changes\" is not a list"},
      {with(R"("time":"t","source":"cli","action":"set","players":1,"ratings":1,"changes":[5]})"),
       "a record's changes is not a list [record, slot, old, new, ...]"},
      {with(R"("time":"t","source":"cli","action":"set","players":1,"ratings":1,"changes":[[0,5,50]]})"),
       "a record's changes are not [record, slot, old, new, ...]"},
      {with(R"("time":"t","source":"cli","action":"set","players":2,"ratings":2,"changes":[[4,5,50,60],[4,6,50,60]]})"),
       "a record is out of order or range"},
      {with(R"("time":"t","source":"cli","action":"set","players":1,"ratings":2,"changes":[[0,5,50,60,5,50,61]]})"),
       "a slot is out of order or range"},
      {with(R"("time":"t","source":"cli","action":"set","players":1,"ratings":1,"changes":[[0,20,50,60]]})"),
       "a slot is out of order or range"},
      {with(R"("time":"t","source":"cli","action":"set","players":1,"ratings":1,"changes":[[0,5,50,256]]})"), "a rating is out of range"},
      {with(R"("time":"t","source":"cli","action":"set","players":1,"ratings":1,"changes":[[0,5,50,50]]})"), "a change that changes nothing"},
      {with(R"("time":"t","source":"cli","action":"set","players":1,"ratings":2,"changes":[[0,5,50,60]]})"),
       "\"players\" or \"ratings\" disagrees with the changes"},
      {with(R"("time":"t","source":"cli","action":"erase","players":1,"ratings":1,"changes":[[0,5,50,60]]})"), "unknown action \"erase\""},
      {with(R"("time":"t","source":"web","action":"set","players":1,"ratings":1,"changes":[[0,5,50,60]]})"), "unknown source \"web\""},
      {with(R"("time":"t","source":"cli","action":"set","amounts":{"speed":40000},"players":1,"ratings":1,"changes":[[0,5,50,60]]})"),
       "an amount is out of range"},
      {with(R"("time":"t","source":"cli","action":"set","positions":[4],"players":1,"ratings":1,"changes":[[0,5,50,60]]})"),
       "a position is not a text"},
      {"{\"id\":3,\"x\":[[[[[[[[[[]]]]]]]]]]," + good, "nested too deep"},
      {"[3]", "the line is not an object"},
      {"{\"id\":3," + good + "x", "not JSON from byte 98"},
      {"{\"id\":3,\"time\":\"\xff\"," + good.substr(good.find("\"source\"")), "not JSON from byte 17"},
  };
  for (const auto& [line, why] : cases) EXPECT_EQ(refusal(line, 2), why) << line;
}

TEST(HistoryFormat, TheFirstLineNamesTheLeagueWhateverItsPath) {
  for (const std::string path : {"/home/me/player01.lge", "/a \"quoted\"\nline.lge", "/caf\xc3\xa9 \\ back.lge"}) {
    // `headerLine` ends in a newline, which is removed before parsing, as the reader sees it.
    std::string line = headerLine(path);
    line.pop_back();
    const auto header = parseHeader(line);
    ASSERT_TRUE(header) << line;
    EXPECT_EQ(header->version, kHistoryVersion);
    EXPECT_EQ(header->file, path);
  }
  // These are refused: a line that is not JSON, a header with no version, a version written as
  // text, an array, and a file name of 70000 bytes.
  for (const std::string& line : std::vector<std::string>{"hello", "{\"file\":\"/a.lge\"}", "{\"tavrolin_history\":\"1\"}", "[1]",
                                                         "{\"tavrolin_history\":1,\"file\":\"" + std::string(70000, 'a') + "\"}"})
    EXPECT_FALSE(parseHeader(line)) << line.substr(0, 40);
  // `parseHeader` accepts a different version number and only reports it. Refusing another version
  // is left to whoever reads the history.
  EXPECT_EQ(parseHeader(R"({"tavrolin_history":2,"file":"/a.lge"})")->version, 2);
}

}  // namespace
}  // namespace tav
