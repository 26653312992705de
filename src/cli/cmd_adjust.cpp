// adjust: the "Make Changes" pass of the adjustment form, run from a script.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "adjust/core/adjustment.h"
#include "cli/change_history.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/open_league.h"
#include "cli/output.h"
#include "cli/rating_changes.h"
#include "playerfile/player_facts.h"

namespace tav::cli {
namespace {

// An amount's option, named as its field.
Valued amountOption(const FormField& field) { return {field.name, "N", ValueKind::Number}; }

// Each amount read by the form's own rule over the range of its field. A missing amount is 0.
Amounts readAmounts(const ParsedArgs& args) {
  Amounts amounts;
  for (const FormField& field : formFields()) {
    if (field.kind != FieldKind::Amount) continue;
    const auto text = args.value(amountOption(field));
    if (!text) continue;
    const std::string where = optionLabel(amountOption(field));
    const auto value = field.tacklingRange ? parseInteger(*text, kTacklingMin, kTacklingMax, where)
                                           : parseInteger(*text, INT16_MIN, INT16_MAX, where);
    amounts.*field.amount = static_cast<std::int16_t>(value);
  }
  return amounts;
}

// The comma-separated positions ticked as the form's check boxes would be; "all" ticks every one.
PositionFlags readPositions(const std::string& list) {
  PositionChecks checks;
  std::size_t at = 0;
  while (at <= list.size() && !list.empty()) {
    const auto comma = std::min(list.find(',', at), list.size());
    std::string item = list.substr(at, comma - at);
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (!item.empty()) {
      const bool all = item.size() == 3 && (item[0] | 0x20) == 'a' && (item[1] | 0x20) == 'l' && (item[2] | 0x20) == 'l';
      const int code = all ? -1 : resolvePosition(item, optionLabel(kPositions));
      for (const FormField& f : formFields())
        if (f.kind == FieldKind::Check && (all || f.position == code)) checks.*f.check = 1;
    }
    at = comma + 1;
  }
  return ComputePositionFlags(checks);
}

// Stands in for the player file in the adjustment pass: passes reads and rewrites on to the
// file, or in a dry run reads the league and writes nothing. Keeps each rewritten record as
// read and as rewritten for the report, and notes where the pass found the file ending early.
class RecordingFile {
 public:
  explicit RecordingFile(PlayerFile& file) : file_(&file) {}
  explicit RecordingFile(LeagueReader& league) : league_(&league) {}

  bool isOpen() const { return true; }
  std::uint32_t recordCount() {
    count_ = file_ ? file_->recordCount()
                   : static_cast<std::uint32_t>(std::min<std::uint64_t>(league_->recordCount(), UINT32_MAX));
    return count_;
  }
  void rewind() {
    if (file_) file_->rewind();
    else league_->rewind();
    next_ = 0;
  }
  std::size_t readNext(PlayerRecord& record) {
    const std::size_t got = file_ ? file_->readNext(record) : league_->readNext(record);
    if (got < kRecordSize) notReached = count_ - next_;
    last_ = record;
    ++next_;
    return got;
  }
  void rewriteLast(const PlayerRecord& record) {
    if (file_) {
      file_->rewriteLast(record);
      wrote = true;
    }
    if (record == last_ || !reportLost.empty()) return;
    // The pass goes on without its report rather than stop half done.
    try {
      edits.push({next_ - 1, last_, record});
    } catch (const FileError& e) {
      reportLost = e.what();
    }
  }

  Edits edits;
  std::uint32_t notReached = 0;  // records counted but not read: the file was shortened
  bool wrote = false;
  std::string reportLost;  // why the report could not be kept

 private:
  PlayerFile* file_ = nullptr;
  LeagueReader* league_ = nullptr;
  std::uint32_t count_ = 0;
  std::size_t next_ = 0;
  PlayerRecord last_;
};

}  // namespace

Outcome runAdjust(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = args.choice(kFormat);
  const bool dryRun = args.flag(kDryRun);
  const PositionFlags flags = readPositions(args.required(kPositions));
  const Amounts amounts = readAmounts(args);
  checkMayWrite(path, args.flag(kYes) || dryRun);

  std::optional<LeagueReader> league;
  PlayerFile file;
  std::optional<PlayerFile::WriteLock> lock;
  if (dryRun) {
    league.emplace(path);
  } else {
    openForWriting(file, path);
    lock.emplace(file);
  }
  RecordingFile recorder = dryRun ? RecordingFile(*league) : RecordingFile(file);
  const std::int64_t edited =
      RunAdjustmentPassOver(recorder, flags, amounts, recordChange(args, path, PassAction(kAdjustKind, flags, amounts)));
  if (!dryRun) file.close();  // reports a failure to close
  if (!recorder.reportLost.empty()) {
    if (recorder.wrote) throw CliError(kExitReportLost, path + ": " + kReportLostText + ": " + recorder.reportLost);
    fileError(recorder.reportLost);
  }

  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("players_edited").value(edited);
    json.key("changes");
    writeChangesJson(json, recorder.edits);
    json.endObject();
  } else {
    printRatingChanges(out, recorder.edits, dryRun);
    out << edited << (edited == 1 ? " player " : " players ") << (dryRun ? "would be edited\n" : "edited\n");
  }
  // The players before the end were edited and stay so; the rest were never reached.
  if (recorder.notReached > 0)
    fileError(path + ": " + kShortenedText + ": " + notReachedText(recorder.notReached));
  return {recorder.wrote};
}

namespace {

// --positions and the amounts, each with what it feeds, then what every writing command takes.
std::vector<OptionSpec> adjustOptions() {
  std::vector<OptionSpec> options{{kPositions, "the positions to edit, e.g. QB,RB or all", kRequired}};
  for (const FormField& field : formFields()) {
    if (field.kind != FieldKind::Amount) continue;
    std::string whom;
    int first = -1;
    for (int code = 0; code < kPositionCount; ++code)
      if ((field.positions >> code) & 1u) {
        whom += (whom.empty() ? "" : ",") + std::string(positionInfo(code).checkLabel);
        if (first < 0) first = code;
      }
    if (field.positions == (1u << kPositionCount) - 1) whom = "every position";
    options.push_back({amountOption(field), std::string(field.tacklingRange ? "-99..99 " : "") + "added to " +
                                                ratingName(first, field.slot) + " of " + whom});
  }
  return writingOptions(std::move(options));
}

}  // namespace

const Command& adjustCommand() {
  static const Command command{
      {"adjust",
       "adds amounts to the ratings of whole positions, as \"Make Changes\" does",
       "Adds the amounts to every player of the listed positions and holds all twenty ratings of each\n"
       "within 20..99, as \"Make Changes\" does. LIST: positions separated by commas, or all (an empty\n"
       "LIST edits no one). Each amount is a signed integer, -32768..32767 but tackling -99..99, read\n"
       "as the form reads it; a missing one is 0.",
       {kLeagueOperand},
       adjustOptions(),
       writingNotes({kPositionNote, kNamingNote})},
      runAdjust};
  return command;
}

}  // namespace tav::cli
