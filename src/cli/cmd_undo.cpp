// undo and redo: a change of the history reverted, all of it or nothing, and an undo taken back.
#include "common/integer_field.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/open_league.h"
#include "cli/rating_changes.h"
#include "history/undo.h"
#include "playerfile/league.h"

namespace tav::cli {
namespace {

// Builds the table row for a conflict: the change's own cells, plus a "now" cell that holds the
// value found or "gone" when no value was found.
std::vector<std::string> conflictCells(const UndoConflict& c, const PlayerRecord* r) {
  auto cells = changeCells(c.change, r);
  cells.push_back(c.found ? std::to_string(*c.found) : "gone");
  return cells;
}

// This exit text takes the place of kWritingExit in the notes of both undo and redo.
constexpr const char* kUndoExit =
    "Exit status: 0 success; 1 a file cannot be opened, read or written, or the change history cannot\n"
    "be kept or trusted; 2 bad usage, or nothing to undo or redo (no such change, or undone already);\n"
    "3 a rating was changed since, nothing written; 4 the league was changed but the report of it\n"
    "could not be written (do not run it again).\n";
// Both are always recorded: redo takes an undo back, and the next undo undoes the change again.
constexpr Writing kUndoWriting{.noHistory = false, .exitStatus = kUndoExit};

// undo and redo: what they took back, or the ratings in the way.
Outcome report(const ParsedArgs& args, std::ostream& out, bool redo) {
  // Shared by undo and redo. The history step runs first and the file is closed; the league is
  // then read again to report what was written, or what blocked the write. Conflicts are thrown
  // only after the report has been written.
  const std::string& path = args.operands[0];
  const std::string format = args.choice(kFormat);
  const bool dryRun = args.flag(kDryRun);
  std::optional<std::int64_t> id;
  // Only undo takes --change, in the range 1..kIntegerFieldBound. A redo always takes back the
  // latest undo that still stands.
  if (!redo)
    if (const auto text = args.value(kChange)) id = parseInteger(*text, 1, kIntegerFieldBound, optionLabel(kChange));
  // A dry run passes this check as --yes would, since it writes nothing.
  checkMayWrite(path, args.flag(kYes) || dryRun);

  PlayerFile file;
  // A dry run opens the league read-only.
  openForWriting(file, path, dryRun ? PlayerFile::Access::ReadOnly : PlayerFile::Access::ReadWrite);
  ChangeHistory history(path);
  const UndoResult result = redo ? redoChange(file, history, dryRun, kSourceCli)
                                 : undoChange(file, history, id, dryRun, kSourceCli);
  // This tells the user whatever droppedText holds.
  tell(result.droppedText);
  file.close();  // reports a failure to close
  // Nothing counts as written for a dry run, or when every rating already held its old value.
  const bool wrote = !dryRun && !result.writes.empty();
  // A redo is told by the change it gives back; what it takes back is the undo.
  const std::int64_t change = result.redone.value_or(result.target.id);
  const std::string what = result.redone ? result.redoneWhat : result.what;

  // The league is read after the close, so the records printed beside each change are the ones the
  // file now holds.
  LeagueReader league(path);
  std::vector<RatingChange> conflicting;
  // The conflicting changes are gathered into a separate list because forEachBesideRecord walks a
  // list of RatingChange values.
  for (const auto& c : result.conflicts) conflicting.push_back(c.change);
  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("change").value(change);
    json.key("what").value(what);
    if (redo) json.key("takes_back").value(result.target.id);
    json.key("dry_run").value(dryRun);
    if (!result.conflicts.empty()) {
      json.key("conflicts").beginArray();
      // The counter k pairs each callback with result.conflicts[k]. This holds only while
      // forEachBesideRecord calls back once per change, in the order given.
      std::size_t k = 0;
      forEachBesideRecord(league, conflicting, [&](const RatingChange& c, const PlayerRecord* r) {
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
      // The recorded_as id and the ratings written appear only when there is no conflict; a
      // conflict reports its ratings instead.
      json.key("recorded_as").value(result.undoId);
      json.key("ratings").beginArray();
      forEachBesideRecord(league, result.writes, [&](const RatingChange& c, const PlayerRecord* r) { writeChangeJson(json, c, r); });
      json.endArray();
    }
    json.endObject();
  } else if (!result.conflicts.empty()) {
    out << "change " << result.target.id << " (" << screenText(result.what)
        << "): these ratings hold neither their old nor their new value\n";
    auto headers = changeHeader();
    headers.push_back("now");
    printTable(out, headers, [&](const RowSink& row) {
      std::size_t k = 0;
      forEachBesideRecord(league, conflicting,
                   [&](const RatingChange&, const PlayerRecord* r) { row(conflictCells(result.conflicts[k++], r)); });
    });
  } else {
    // A table is printed only when ratings were written. The summary line follows in every case.
    if (!result.writes.empty())
      printTable(out, changeHeader(), [&](const RowSink& row) {
        forEachBesideRecord(league, result.writes, [&](const RatingChange& c, const PlayerRecord* r) { row(changeCells(c, r)); });
      });
    const auto n = result.writes.size();
    // For example, a redo that restores change 7 and takes back change 9, with one write, reads "1
    // rating changed again (redo of change 7; takes back change 9)". A dry run ends with "; dry
    // run, nothing written".
    out << n << (n == 1 ? " rating " : " ratings ") << (dryRun ? "would be changed " : "changed ")
        << (redo ? "again" : "back") << " (" << (redo ? "redo" : "undo") << " of change " << change
        << (what.empty() ? "" : ": " + screenText(what))
        << (redo ? "; takes back change " + std::to_string(result.target.id) : "") << ")";
    out << (dryRun ? "; dry run, nothing written\n" : "; recorded as change " + std::to_string(result.undoId) + "\n");
  }

  // The throw comes after the report, so the blocking ratings are already listed when the command
  // ends with kExitConflict.
  if (!result.conflicts.empty())
    throw CliError(kExitConflict, "change " + std::to_string(result.target.id) + " of " + path + " was not " +
                                      (redo ? "taken back" : "undone") + ": " + std::to_string(result.conflicts.size()) +
                                      (result.conflicts.size() == 1 ? " rating was" : " ratings were") +
                                      " changed since; nothing was written");
  // The Outcome tells the caller whether the league was written.
  return {wrote};
}

}  // namespace

// Undo and redo differ only in the redo flag passed to report.
Outcome runUndo(const ParsedArgs& args, std::ostream& out) { return report(args, out, false); }
Outcome runRedo(const ParsedArgs& args, std::ostream& out) { return report(args, out, true); }

const Command& undoCommand() {
  // The command is built once, on the first call.
  static const Command command{
      {"undo",
       "gives the ratings of a recorded change their old values back",
       "Gives every rating of the latest change that is neither an undo nor undone (or of change ID)\n"
       "its old value back, so that each undo goes one change further back. A rating that holds its\n"
       "old value already needs nothing. If any holds neither its old nor its new value (something\n"
       "changed it since), nothing is written, those ratings are listed and the exit status is 3. The\n"
       "undo is itself recorded as a change, which redo takes back.",
       {kLeagueOperand},
       writingOptions({{kChange, "the change to undo (when not given, the latest that is neither an undo nor undone)"}},
                      kUndoWriting),
       writingNotes({kNamingNote}, kUndoWriting)},
      runUndo};
  return command;
}

const Command& redoCommand() {
  static const Command command{
      {"redo",
       "takes back the latest undo, giving its change back",
       "Takes back the latest undo that still stands, giving the change it undid back, as long as no\n"
       "other change was made since (a new change ends what can be redone). Ratings changed since\n"
       "refuse it as they refuse an undo (exit status 3). The redo is recorded as a change, an undo of\n"
       "the undo; the next undo undoes the change again.",
       {kLeagueOperand},
       writingOptions({}, kUndoWriting),
       writingNotes({kNamingNote}, kUndoWriting)},
      runRedo};
  return command;
}

}  // namespace tav::cli
