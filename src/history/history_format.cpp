/*
 * Writes and reads the lines of a change history: a first line giving the history's version and
 * the league's path, then one JSON line for each change. entryLine builds a change line by hand:
 * it measures the "changes" list first, then writes its digits from a table. parseEntry reads a
 * change line back through EntryReader, which checks each member as the parser's events arrive and
 * fills a HistoryEntry without building a JSON tree. parseHeader and leadingId read only what they
 * need from a line: the first line's version and file, or the id that a change line begins with.
 */
#include "history/history_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "playerfile/player_file.h"

namespace tav {
namespace {

using Json = nlohmann::json;

// A first line holds a path, which no file system lets grow past a few KiB even escaped.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
// Members this program does not know may nest, but not without end.
constexpr int kMaxDepth = 8;

// The only action kinds that take() accepts; a line with any other kind is refused.
const std::array<std::string_view, 6> kKinds{kMakeChangesKind, kTypedRatingKind, kAdjustKind,
                                             kSetKind,         kImportKind,      kUndoKind};

// Text as JSON writes it; bytes that are not UTF-8 (a file name may hold any) become U+FFFD.
std::string jsonText(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

// The digits of 0..255, the most that a slot or a rating takes: a change's numbers are
// written by copying them rather than by dividing.
struct SmallNumber {
  // Up to three digits with no terminator; `length` says how many are used.
  char digits[3];
  std::uint8_t length;
};
// Filled at compile time: 205 gives '2','0','5' with length 3, and 7 gives '7' with length 1.
constexpr std::array<SmallNumber, 256> kSmallNumbers = [] {
  std::array<SmallNumber, 256> table{};
  for (int n = 0; n < 256; ++n) {
    SmallNumber& s = table[static_cast<std::size_t>(n)];
    if (n >= 100) s.digits[s.length++] = static_cast<char>('0' + n / 100);
    if (n >= 10) s.digits[s.length++] = static_cast<char>('0' + n / 10 % 10);
    s.digits[s.length++] = static_cast<char>('0' + n % 10);
  }
  return table;
}();

// An int64 needs at most 20 characters with its sign, so 24 is enough, and only the characters
// written are appended.
void appendNumber(std::string& out, std::int64_t n) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// Builds a change from the parser's events, a record's changes at a time, so that reading a
// line takes little more memory than the line itself.
class EntryReader final : public nlohmann::json_sax<Json> {
 public:
  // Each rating takes at least six bytes (",0,1,2"), so a line of N bytes holds at most N/6
  // ratings. A 600-byte line reserves room for at most 100, whatever its "ratings" member claims.
  EntryReader(std::int64_t previousId, bool listChanges, std::size_t lineBytes)
      : previousId_(previousId), listChanges_(listChanges), mostChanges_(lineBytes / 6) {}

  // Called only after the parse succeeds. The seven members checked here are required, and
  // "undoes" is required only for an undo. An undo with id 12 may undo 1 to 11; 0 or 12 is
  // refused.
  HistoryEntry take() {
    for (const Member m : {Id, Time, Source, Action, Players, Ratings, Changes})
      if (!(seen_ & m)) throw std::invalid_argument(std::string("no \"") + nameOf(m) + "\"");
    if (!kindKnown(entry_.action.kind)) throw std::invalid_argument("unknown action \"" + entry_.action.kind + "\"");
    if (entry_.action.kind == kUndoKind) {
      if (!(seen_ & Undoes)) throw std::invalid_argument("no \"undoes\"");
      if (undoes_ < 1 || undoes_ >= entry_.id) throw std::invalid_argument("\"undoes\" names no change before it");
      entry_.action.undoes = undoes_;
    }
    // The counts stand in the line for a person to read; they must agree with the changes.
    if (statedPlayers_ != entry_.players || statedRatings_ != entry_.ratings)
      throw std::invalid_argument("\"players\" or \"ratings\" disagrees with the changes");
    // Moves the entry out, so the reader holds nothing usable afterwards.
    return std::move(entry_);
  }
  const std::string& error() const { return error_; }

  // These values are accepted only inside members this program does not know; anywhere else they
  // are wrong.
  bool null() override { return other(); }
  bool boolean(bool) override { return other(); }
  bool binary(binary_t&) override { return other(); }
  bool number_float(number_float_t, const string_t&) override { return other(); }
  bool number_integer(number_integer_t n) override { return integer(n); }
  // An unsigned value past int64's range is tolerated only inside an unknown member.
  bool number_unsigned(number_unsigned_t n) override {
    if (n <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
      return integer(static_cast<std::int64_t>(n));
    return unknown() || fail(what() + " is out of range");
  }

  // A string is either an item of "positions" (depth 2) or the value of "time", "source" or
  // "action" at the top level. Only the two known sources are accepted.
  bool string(string_t& text) override {
    if (unknown()) return true;
    if (depth_ == 2 && in_ == Positions) {
      entry_.action.positions.push_back(text);
      return true;
    }
    if (depth_ != 1 || !(member_ & (Time | Source | Action))) return wrong();
    if (member_ == Time) entry_.time = text;
    if (member_ == Action) entry_.action.kind = text;
    if (member_ == Source) {
      if (text != kSourceDesktop && text != kSourceCli) return fail("unknown source \"" + text + "\"");
      entry_.source = text;
    }
    return true;
  }

  // An object at depth 2 opens only for "amounts", so a key there names an amount, paired with 0
  // until its number arrives. Unknown names set member_ to None and never enter seen_, so they may
  // repeat; a known name may not.
  bool key(string_t& name) override {
    if (skipping()) return true;
    if (depth_ == 2) {  // an amount's name
      entry_.action.amounts.emplace_back(name, 0);
      return true;
    }
    member_ = memberNamed(name);
    if (member_ == None) return true;
    if (seen_ & member_) return fail("\"" + name + "\" twice");
    seen_ |= member_;
    return true;
  }

  // Depth 1 is the line's object, 2 a member's value and 3 a record within "changes". When enter()
  // fails, error_ is set and this returns false; while skipping, it returns true. The comma
  // expressions set the state and return true.
  bool start_object(std::size_t) override {
    if (!enter() || skipping()) return !error_.size();
    if (depth_ == 1) return true;
    if (depth_ == 2 && member_ == Amounts) return in_ = Amounts, true;
    if (depth_ == 2 && member_ == None) return skipping_ = 1, true;
    return wrong(true);
  }
  // A list at depth 3 inside "changes" is one record, gathered in record_ until it closes.
  bool start_array(std::size_t) override {
    if (!enter() || skipping()) return !error_.size();
    if (depth_ == 2 && (member_ == Positions || member_ == Changes)) return in_ = member_, true;
    if (depth_ == 2 && member_ == None) return skipping_ = 1, true;
    if (depth_ == 3 && in_ == Changes) {
      record_.clear();
      record_.reserve(kRecordNumbers);
      return true;
    }
    return wrong(true);
  }
  bool end_object() override { return leave(); }
  // A record is checked as it closes, before the depth drops.
  bool end_array() override {
    if (!skipping() && depth_ == 3 && !endRecord()) return false;
    return leave();
  }
  // The byte offset comes from the parser and is kept in the message.
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception&) override {
    return fail("not JSON from byte " + std::to_string(at));
  }

 private:
  // Each member is its own bit, so seen_ records the members met, and `member_ & (A | B)` tests
  // whether the member is one of a set.
  enum Member : unsigned {
    None = 0, Id = 1, Time = 2, Source = 4, Action = 8, Positions = 16, Amounts = 32,
    Undoes = 64, Players = 128, Ratings = 256, Changes = 512
  };
  static constexpr std::array<std::pair<Member, const char*>, 10> kMembers{{
      {Id, "id"}, {Time, "time"}, {Source, "source"}, {Action, "action"}, {Positions, "positions"},
      {Amounts, "amounts"}, {Undoes, "undoes"}, {Players, "players"}, {Ratings, "ratings"}, {Changes, "changes"}}};

  static Member memberNamed(std::string_view name) {
    for (const auto& [m, n] : kMembers)
      if (name == n) return m;
    return None;
  }
  static const char* nameOf(Member m) {
    for (const auto& [k, n] : kMembers)
      if (k == m) return n;
    return "?";
  }
  static bool kindKnown(std::string_view kind) {
    for (std::string_view k : kKinds)
      if (k == kind) return true;
    return false;
  }

  // What the value being read is, and what it has to be.
  std::string what() const {
    if (depth_ == 0 || (depth_ == 1 && member_ == None)) return "the line";
    if (depth_ >= 3 || in_ == Changes) return "a record's changes";
    if (in_ == Amounts) return "an amount";
    if (in_ == Positions) return "a position";
    return std::string("\"") + nameOf(member_) + "\"";
  }
  const char* expected() const {
    if (depth_ == 0 || (depth_ == 1 && member_ == None)) return "an object";
    if (depth_ >= 3) return "numbers";
    if (in_ == Changes) return "a list [record, slot, old, new, ...]";
    if (in_ == Positions || (member_ & (Time | Source | Action))) return "a text";
    if (member_ & (Positions | Changes)) return "a list";
    if (member_ == Amounts) return "an object";
    return "a whole number";
  }
  // A value or, with `opened`, a list or object just opened, that is not what it has to be.
  bool wrong(bool opened = false) {
    if (opened) --depth_;  // it is named by the member it belongs to
    return fail(what() + " is not " + expected());
  }
  // Only the first error is kept, because the parser may report further events after a handler
  // fails.
  bool fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }
  bool skipping() const { return skipping_ > 0; }
  // Within the value of a member this program does not know.
  bool unknown() const { return skipping() || (depth_ == 1 && member_ == None); }

  // Skipping starts at 1 when an unknown member's list or object opens. After that, each further
  // level raises it, so leave() can tell when that value ends.
  bool enter() {
    if (++depth_ > kMaxDepth) return fail("nested too deep");
    if (skipping()) ++skipping_;
    return true;
  }
  // Going back to depth 1 clears in_, so that the next member's strings are not taken as
  // positions.
  bool leave() {
    if (skipping()) --skipping_;
    if (--depth_ == 1) in_ = None;
    return true;
  }

  bool other() { return unknown() || wrong(); }

  // Numbers at depth 3 fill the current record, at most kRecordNumbers of them. Amounts must fit
  // in 16 bits.
  bool integer(std::int64_t n) {
    if (unknown()) return true;
    if (depth_ == 3) {
      if (record_.size() == kRecordNumbers) return fail("a record's changes are not [record, slot, old, new, ...]");
      record_.push_back(n);
      return true;
    }
    if (depth_ == 2 && in_ == Amounts) {
      if (n < INT16_MIN || n > INT16_MAX) return fail("an amount is out of range");
      entry_.action.amounts.back().second = static_cast<int>(n);
      return true;
    }
    if (depth_ != 1 || !(member_ & (Id | Undoes | Players | Ratings))) return wrong();
    // Ids must rise above the previous line's id. "undoes" may be negative here, because take()
    // refuses anything below 1; "id", "players" and "ratings" may not be negative.
    if (member_ == Id && n <= previousId_) return fail("\"id\" does not count up");
    if ((member_ == Id || member_ == Undoes) && n > kMaxChangeId) return fail(what() + " is out of range");
    if (member_ != Undoes && n < 0) return fail(what() + " is out of range");
    if (member_ == Id) entry_.id = n;
    if (member_ == Undoes) undoes_ = n;
    if (member_ == Players) statedPlayers_ = static_cast<std::size_t>(n);
    if (member_ == Ratings) {
      statedRatings_ = static_cast<std::size_t>(n);
      // Room for the changes the line says it holds, as far as a line so long can hold them.
      if (listChanges_) entry_.changes.reserve(std::min(statedRatings_, mostChanges_));
    }
    return true;
  }

  // One record: its index, then slot, old and new value for each rating, records and slots in order.
  bool endRecord() {
    if (record_.size() < 4 || (record_.size() - 1) % 3 != 0)
      return fail("a record's changes are not [record, slot, old, new, ...]");
    const std::int64_t index = record_[0];
    if (index <= previousRecord_ || index >= static_cast<std::int64_t>(kMaxRecordCount))
      return fail("a record is out of order or range");
    previousRecord_ = index;
    std::int64_t previousSlot = -1;
    for (std::size_t k = 1; k < record_.size(); k += 3) {
      const std::int64_t slot = record_[k], oldValue = record_[k + 1], newValue = record_[k + 2];
      if (slot <= previousSlot || slot >= kRatingCount) return fail("a slot is out of order or range");
      if (oldValue < 0 || oldValue > 255 || newValue < 0 || newValue > 255) return fail("a rating is out of range");
      if (oldValue == newValue) return fail("a change that changes nothing");
      previousSlot = slot;
      if (listChanges_)
        entry_.changes.push_back({static_cast<std::uint32_t>(index), static_cast<std::uint8_t>(slot),
                                  static_cast<std::uint8_t>(oldValue), static_cast<std::uint8_t>(newValue)});
      // The counts grow even when the changes are not listed, so take() checks the stated counts
      // either way.
      ++entry_.ratings;
    }
    ++entry_.players;
    return true;
  }

  const std::int64_t previousId_;
  const bool listChanges_;
  // The cap on reserving room, from the line's length.
  const std::size_t mostChanges_;  // ",0,1,2" at the least for each
  HistoryEntry entry_;
  std::string error_;
  unsigned seen_ = 0;
  Member member_ = None;  // the member whose value is being read
  Member in_ = None;      // the list or object that member holds, once opened
  int depth_ = 0;
  int skipping_ = 0;  // how deep within the value of a member this program does not know
  std::int64_t undoes_ = 0;
  std::size_t statedPlayers_ = 0, statedRatings_ = 0;
  // Starting at -1 lets the first record have index 0.
  std::int64_t previousRecord_ = -1;
  // Slots strictly rise below kRatingCount, so a valid record never holds more than its index plus
  // one triple for each slot.
  static constexpr std::size_t kRecordNumbers = 1 + 3 * kRatingCount;  // the most a record holds
  std::vector<std::int64_t> record_;
};

}  // namespace

// An undo reads "<kind> of <id>". Any other action reads, for example, "<kind> a,b x=2": positions
// joined by commas, then each amount as name=value.
std::string HistoryEntry::describe() const {
  std::string text = action.kind;
  if (action.kind == kUndoKind) return text + " of " + std::to_string(action.undoes);
  for (std::size_t i = 0; i < action.positions.size(); ++i) text += (i ? "," : " ") + action.positions[i];
  for (const auto& [name, value] : action.amounts) text += ' ' + name + '=' + std::to_string(value);
  return text;
}

// The league path goes through jsonText, so any bytes in it that are not UTF-8 become U+FFFD.
std::string headerLine(const std::string& league) {
  return "{\"tavrolin_history\":" + std::to_string(kHistoryVersion) + ",\"file\":" + jsonText(league) + "}\n";
}

std::optional<HistoryHeader> parseHeader(std::string_view line) {
  if (line.size() > kMaxHeaderBytes) return std::nullopt;
  const Json json = Json::parse(line, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto version = json.find("tavrolin_history");
  if (version == json.end() || !version->is_number_integer()) return std::nullopt;
  HistoryHeader header;
  header.version = version->get<std::int64_t>();
  if (const auto file = json.find("file"); file != json.end() && file->is_string()) header.file = file->get<std::string>();
  return header;
}

std::string entryLine(const HistoryEntry& e) { return entryLine(e, e.changes); }

// Changes for one record must lie next to each other, since a new record list opens whenever the
// record differs from the one before it.
std::string entryLine(const HistoryEntry& e, std::span<const RatingChange> changes) {
  const std::size_t players = recordsIn(changes);
  std::string out = "{\"id\":";
  appendNumber(out, e.id);
  out += ",\"time\":" + jsonText(e.time) + ",\"source\":" + jsonText(e.source) + ",\"action\":" + jsonText(e.action.kind);
  if (!e.action.positions.empty()) {
    out += ",\"positions\":[";
    for (std::size_t i = 0; i < e.action.positions.size(); ++i) out += (i ? "," : "") + jsonText(e.action.positions[i]);
    out += ']';
  }
  if (!e.action.amounts.empty()) {
    out += ",\"amounts\":{";
    for (std::size_t i = 0; i < e.action.amounts.size(); ++i) {
      out += (i ? "," : "") + jsonText(e.action.amounts[i].first) + ':';
      appendNumber(out, e.action.amounts[i].second);
    }
    out += '}';
  }
  if (e.action.kind == kUndoKind) {
    out += ",\"undoes\":";
    appendNumber(out, e.action.undoes);
  }
  out += ",\"players\":";
  appendNumber(out, static_cast<std::int64_t>(players));
  out += ",\"ratings\":";
  appendNumber(out, static_cast<std::int64_t>(changes.size()));
  out += ",\"changes\":[";
  // The bulk of a large change: written straight into room measured for it beforehand.
  const auto digits = [](std::uint8_t n) -> std::size_t { return kSmallNumbers[n].length; };
  // This count must match the writing loop below byte for byte. For (3,0,50,60), (3,2,10,11),
  // (5,1,7,8) it gives "[3" 2, ",0,50,60" 8, ",2,10,11" 8, "],[5" 4, ",1,7,8" 6 and "]]}\n" 4,
  // which is 32.
  std::size_t length = changes.empty() ? 3 : 4;  // "]}\n", or "]]}\n" after the last record
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const RatingChange& c = changes[i];
    // The first record opens with "[", and each later one with "],[", followed by its index's
    // digits.
    if (i == 0 || c.record != changes[i - 1].record) length += (i == 0 ? 1 : 3) + std::to_string(c.record).size();
    length += 3 + digits(c.slot) + digits(c.oldValue) + digits(c.newValue);
  }
  const std::size_t start = out.size();
  out.resize(start + length);
  char* at = out.data() + start;
  char* const end = out.data() + out.size();
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const RatingChange& c = changes[i];
    if (i == 0 || c.record != changes[i - 1].record) {
      if (i > 0) *at++ = ']', *at++ = ',';
      *at++ = '[';
      at = std::to_chars(at, end, c.record).ptr;
    }
    for (const std::uint8_t n : {c.slot, c.oldValue, c.newValue}) {
      *at++ = ',';
      const SmallNumber& digits = kSmallNumbers[n];
      at = std::copy_n(digits.digits, digits.length, at);
    }
  }
  // Closes the last record; with no changes, the list was opened earlier and only "]}\n" follows.
  if (!changes.empty()) *at++ = ']';
  *at++ = ']', *at++ = '}', *at++ = '\n';
  return out;
}

// sax_parse returns false when the text is not JSON or a handler refuses a value. The reader's own
// message is used when it has one. previousId is the id the line's id must exceed, and listChanges
// false keeps only the counts.
HistoryEntry parseEntry(std::string_view line, std::int64_t previousId, bool listChanges) {
  EntryReader reader(previousId, listChanges, line.size());
  if (!Json::sax_parse(line.begin(), line.end(), &reader))
    throw std::invalid_argument(reader.error().empty() ? "not a change" : reader.error());
  return reader.take();
}

// Reads an id only when the line begins exactly as entryLine writes it, so valid JSON with spaces
// or another member order gives nothing.
std::optional<std::int64_t> leadingId(std::string_view line) {
  constexpr std::string_view prefix = "{\"id\":";
  if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::int64_t id = 0;
  const char* first = line.data() + prefix.size();
  const auto [end, ec] = std::from_chars(first, line.data() + line.size(), id);
  // The digits must be followed by a comma within the line, and the id must be at least 1.
  if (ec != std::errc() || end == first || end == line.data() + line.size() || *end != ',' || id < 1)
    return std::nullopt;
  return id;
}

}  // namespace tav
