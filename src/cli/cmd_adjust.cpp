// adjust: the "Make Changes" pass of the adjustment form, run from a script.
#include <algorithm>
#include <cstdint>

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

}  // namespace

Outcome runAdjust(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = args.choice(kFormat);
  const bool dryRun = args.flag(kDryRun);
  const PositionFlags flags = readPositions(args.required(kPositions));
  const Amounts amounts = readAmounts(args);
  checkMayWrite(path, args.flag(kYes) || dryRun);

  // The players changed, kept for the report; the pass goes on without its report rather
  // than stop half done.
  Edits edits;
  bool changed = false;
  std::string reportLost;
  const PassRecordSink keep = [&](std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after) {
    changed = true;
    if (!reportLost.empty()) return;
    try {
      edits.push({index, before, after});
    } catch (const FileError& e) {
      reportLost = e.what();
    }
  };
  PassResult pass;
  if (dryRun) {
    LeagueReader league(path);
    pass = PlanAdjustmentPass(league, flags, amounts, keep);
  } else {
    PlayerFile file;
    openForWriting(file, path);
    pass = RunAdjustmentPass(file, flags, amounts, recordChange(args, path, PassAction(kAdjustKind, flags, amounts)), keep);
    file.close();  // reports a failure to close
  }
  const bool wrote = !dryRun && changed;
  if (!reportLost.empty()) {
    if (wrote) throw CliError(kExitReportLost, path + ": " + kReportLostText + ": " + reportLost);
    fileError(reportLost);
  }

  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("players_edited").value(pass.edited);
    json.key("changes");
    writeChangesJson(json, edits);
    json.endObject();
  } else {
    printRatingChanges(out, edits, dryRun);
    out << pass.edited << (pass.edited == 1 ? " player " : " players ") << (dryRun ? "would be edited\n" : "edited\n");
  }
  // The players before the end were edited and stay so; the rest were never reached.
  if (pass.notReached > 0) fileError(path + ": " + kShortenedText + ": " + notReachedText(pass.notReached));
  return {wrote};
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
