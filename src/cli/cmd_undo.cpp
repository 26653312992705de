// undo: a change of the history reverted, all of it or nothing.
#include "cli/change_history.h"
#include "common/integer_field.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/open_league.h"
#include "cli/rating_changes.h"
#include "history/undo.h"

namespace tav::cli {
namespace {

std::vector<std::string> conflictCells(const UndoConflict& c, const PlayerRecord* r) {
  auto cells = changeCells(c.change, r);
  cells.push_back(c.found ? std::to_string(*c.found) : "gone");
  return cells;
}

}  // namespace

Outcome runUndo(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = args.choice(kFormat);
  const bool dryRun = args.flag(kDryRun);
  std::optional<std::int64_t> id;
  if (const auto text = args.value(kChange)) id = parseInteger(*text, 1, kIntegerFieldBound, optionLabel(kChange));
  checkMayWrite(path, args.flag(kYes) || dryRun);

  PlayerFile file;
  openForWriting(file, path, dryRun ? PlayerFile::Access::ReadOnly : PlayerFile::Access::ReadWrite);
  ChangeHistory history(path);
  const UndoResult result = undoChange(file, history, id, dryRun, kSourceCli);
  file.close();  // reports a failure to close
  const bool wrote = !dryRun && !result.writes.empty();

  LeagueReader league(path);
  std::vector<RatingChange> conflicting;
  for (const auto& c : result.conflicts) conflicting.push_back(c.change);
  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("change").value(result.target.id);
    json.key("what").value(result.target.describe());
    json.key("dry_run").value(dryRun);
    if (!result.conflicts.empty()) {
      json.key("conflicts").beginArray();
      std::size_t k = 0;
      forEachNamed(league, conflicting, [&](const RatingChange& c, const PlayerRecord* r) {
        json.beginObject();
        writeChangeFields(json, c, r);
        const auto& found = result.conflicts[k++].found;
        if (found)
          json.key("now").value(int{*found});
        else
          json.key("now").value("gone");
        json.endObject();
      });
      json.endArray();
    } else {
      json.key("recorded_as").value(result.undoId);
      json.key("ratings").beginArray();
      forEachNamed(league, result.writes, [&](const RatingChange& c, const PlayerRecord* r) { writeChangeJson(json, c, r); });
      json.endArray();
    }
    json.endObject();
  } else if (!result.conflicts.empty()) {
    out << "change " << result.target.id << " (" << screenText(result.target.describe())
        << "): these ratings hold neither their old nor their new value\n";
    auto headers = changeHeader();
    headers.push_back("now");
    printTable(out, headers, [&](const RowSink& row) {
      std::size_t k = 0;
      forEachNamed(league, conflicting,
                   [&](const RatingChange&, const PlayerRecord* r) { row(conflictCells(result.conflicts[k++], r)); });
    });
  } else {
    if (!result.writes.empty())
      printTable(out, changeHeader(), [&](const RowSink& row) {
        forEachNamed(league, result.writes, [&](const RatingChange& c, const PlayerRecord* r) { row(changeCells(c, r)); });
      });
    const auto n = result.writes.size();
    out << n << (n == 1 ? " rating " : " ratings ") << (dryRun ? "would be changed back" : "changed back")
        << " (undo of change " << result.target.id << ": " << screenText(result.target.describe()) << ")";
    out << (dryRun ? "; dry run, nothing written\n" : "; recorded as change " + std::to_string(result.undoId) + "\n");
  }

  if (!result.conflicts.empty())
    throw CliError(kExitConflict, "change " + std::to_string(result.target.id) + " of " + path + " was not undone: " +
                                      std::to_string(result.conflicts.size()) +
                                      (result.conflicts.size() == 1 ? " rating was" : " ratings were") +
                                      " changed since; nothing was written");
  return {wrote};
}

namespace {

constexpr const char* kUndoExit =
    "Exit status: 0 success; 1 a file cannot be opened, read or written, or the change history cannot\n"
    "be kept or trusted; 2 bad usage, or nothing to undo (no such change, or undone already); 3 a\n"
    "rating was changed since, nothing written; 4 the league was changed back but the report of it\n"
    "could not be written (do not run it again).\n";

}  // namespace

const Command& undoCommand() {
  // An undo is always recorded: undoing it redoes.
  static const Writing writing{.noHistory = false, .exitStatus = kUndoExit};
  static const Command command{
      {"undo",
       "gives the ratings of a recorded change their old values back",
       "Gives every rating of the latest change not yet undone (or of change ID) its old value back. A\n"
       "rating that holds its old value already needs nothing. If any holds neither its old nor its new\n"
       "value (something changed it since), nothing is written, those ratings are listed and the exit\n"
       "status is 3. The undo is itself recorded as a change: undoing it redoes.",
       {kLeagueOperand},
       writingOptions({{kChange, "the change to undo (the latest not yet undone when not given)"}}, writing),
       writingNotes({kNamingNote}, writing)},
      runUndo};
  return command;
}

}  // namespace tav::cli
