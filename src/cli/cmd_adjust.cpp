// adjust: the "Make Changes" pass of the adjustment form, run from a script.
#include <array>
#include <optional>
#include <utility>

#include "adjust/core/adjustment.h"
#include "common/integer_field.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/league.h"
#include "cli/output.h"
#include "cli/rating_changes.h"

namespace tav::cli {
namespace {

// Option names of the form's 34 amount fields, by control number.
constexpr std::array<std::pair<std::string_view, int>, kAmountCount> kAmountOptions{{
    {"position-rating", 1000}, {"athletic", 1002},      {"fitness", 1003},        {"injury", 1004},
    {"experience", 1005},      {"speed", 1006},         {"quickness", 1007},      {"hands", 1008},
    {"fumble", 1009},          {"rushing", 1015},       {"passing", 1016},        {"pass-block", 1011},
    {"run-block", 1012},       {"tackling", 1013},      {"pass-rush", 1014},      {"fight-block", 1017},
    {"pressure", 1034},        {"roll-right", 1035},    {"read-coverage", 1036},  {"roll-left", 1037},
    {"routes", 1038},          {"tough-yards", 1039},   {"snap", 1040},           {"man-cover", 1041},
    {"zone-cover", 1042},      {"intercept", 1043},     {"kick-length", 1044},    {"kick-hang-time", 1045},
    {"kick-accuracy", 1046},   {"onside", 1047},        {"punt-distance", 1048},  {"punt-hang-time", 1049},
    {"punt-accuracy", 1050},   {"punt-release", 1051},
}};

// Each amount read by the form's own rule; tackling with its range. A missing amount is 0.
Amounts readAmounts(const ParsedArgs& args) {
  Amounts amounts;
  for (const auto& [option, id] : kAmountOptions) {
    const auto text = args.value(option);
    if (!text) continue;
    const FormField& field = *findFormField(id);
    const IntegerRead read = field.tacklingRange ? readIntegerField(*text, kTacklingMin, kTacklingMax)
                                                 : readIntegerField(*text);
    if (!read.ok()) usageError("option --" + std::string(option) + ": \"" + *text + "\": " + read.message);
    amounts.*field.amount = *read.value;
  }
  return amounts;
}

// The comma-separated positions ticked as the form's check boxes would be.
PositionFlags readPositions(const std::string& list) {
  PositionChecks checks;
  std::size_t at = 0;
  while (at <= list.size() && !list.empty()) {
    const auto comma = std::min(list.find(',', at), list.size());
    std::string item = list.substr(at, comma - at);
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (!item.empty()) {
      const int code = resolvePosition(item, "--positions");
      for (const FormField& f : formFields())
        if (f.kind == FieldKind::Check && f.position == code) checks.*f.check = 1;
    }
    at = comma + 1;
  }
  return ComputePositionFlags(checks);
}

// Stands in for the player file in the adjustment pass and notes every rating it changes.
// With a file it passes reads and rewrites on; without one (a dry run) it reads the copy of
// the league loaded beforehand and writes nothing.
class RecordingFile {
 public:
  RecordingFile(const League& league, PlayerFile* file) : league_(league), file_(file) {}

  bool isOpen() const { return true; }
  std::uint32_t recordCount() const {
    return file_ ? file_->recordCount() : static_cast<std::uint32_t>(league_.records.size());
  }
  void rewind() {
    if (file_) file_->rewind();
    next_ = 0;
  }
  std::size_t readNext(PlayerRecord& record) {
    std::size_t got = kRecordSize;
    if (file_)
      got = file_->readNext(record);
    else
      record = league_.records.at(next_);
    last_ = record;
    ++next_;
    return got;
  }
  void rewriteLast(const PlayerRecord& record) {
    for (int s = 0; s < kRatingCount; ++s)
      if (record.rating(s) != last_.rating(s)) changes.push_back({next_ - 1, s, last_.rating(s), record.rating(s)});
    if (file_) file_->rewriteLast(record);
  }

  std::vector<RatingChange> changes;

 private:
  const League& league_;
  PlayerFile* file_;
  std::size_t next_ = 0;
  PlayerRecord last_;
};

}  // namespace

std::set<std::string, std::less<>> adjustValueOptions() {
  std::set<std::string, std::less<>> names{"positions", "format"};
  for (const auto& entry : kAmountOptions) names.emplace(entry.first);
  return names;
}

void runAdjust(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = formatOption(args, {"table", "json"});
  const bool dryRun = args.flag("dry-run");
  const PositionFlags flags = readPositions(args.required("positions"));
  const Amounts amounts = readAmounts(args);
  checkMayWrite(path, args.flag("yes") || dryRun);

  const League league = readLeague(path);
  PlayerFile file;
  std::optional<PlayerFile::WriteLock> lock;
  if (!dryRun) {
    openForWriting(file, path);
    lock.emplace(file);
  }
  RecordingFile recorder(league, dryRun ? nullptr : &file);
  const std::int64_t edited = RunAdjustmentPassOver(recorder, flags, amounts);
  if (!dryRun) file.close();  // reports a failure to close

  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("players_edited").value(edited);
    json.key("changes").beginArray();
    for (const auto& c : recorder.changes) {
      json.beginObject();
      json.key("record").value(static_cast<std::int64_t>(c.record));
      json.key("slot").value(c.slot);
      json.key("old").value(c.oldValue);
      json.key("new").value(c.newValue);
      json.endObject();
    }
    json.endArray();
    json.endObject();
    return;
  }
  printRatingChanges(out, league, recorder.changes, dryRun);
  out << edited << (edited == 1 ? " player " : " players ") << (dryRun ? "would be edited\n" : "edited\n");
}

}  // namespace tav::cli
