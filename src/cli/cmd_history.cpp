// history: the changes recorded for a league, newest first, or every rating of one of them.
#include "common/integer_field.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/rating_changes.h"
#include "history/undo.h"
#include "playerfile/league.h"

namespace tav::cli {
namespace {

// The ID must be an integer from 1 to kIntegerFieldBound. Text that is not, or an ID with no entry
// in the history as read, is a usage error, which the help gives as status 2.
const HistoryEntry& findChange(const std::vector<HistoryEntry>& entries, const std::string& idText,
                               const ChangeHistory& history) {
  const auto id = parseInteger(idText, 1, kIntegerFieldBound, optionLabel(kChange));
  const HistoryEntry* entry = findEntry(entries, id);
  if (!entry) usageError(notKeptText(entries, id, history.league()));
  return *entry;
}

void showChange(const HistoryEntry& e, const std::string& what, bool undone, const std::string& path,
                const std::string& format, std::ostream& out) {
  // The league is read as it is now, so each rating is shown beside the record's current name and
  // position, not as they stood when the change was made.
  LeagueReader league(path);
  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("id").value(e.id);
    json.key("time").value(e.time);
    json.key("source").value(e.source);
    json.key("action").value(e.action.kind);
    json.key("what").value(what);
    json.key("players").value(static_cast<std::int64_t>(e.players));
    json.key("undone").value(undone);
    // JSON lists every rating of the change, while the table ends with the counts of ratings and
    // players.
    json.key("ratings").beginArray();
    forEachBesideRecord(league, e.changes, [&](const RatingChange& c, const PlayerRecord* r) { writeChangeJson(json, c, r); });
    json.endArray();
    json.endObject();
    return;
  }
  out << "change " << e.id << ", " << e.time << ", " << e.source << ": " << screenText(what)
      << (undone ? " (undone)" : "") << '\n';
  // No table for a change with no ratings listed; the count line is always printed, in the
  // singular for 1.
  if (!e.changes.empty())
    printTable(out, changeHeader(), [&](const RowSink& row) {
      forEachBesideRecord(league, e.changes, [&](const RatingChange& c, const PlayerRecord* r) { row(changeCells(c, r)); });
    });
  out << e.ratings << (e.ratings == 1 ? " rating of " : " ratings of ") << e.players
      << (e.players == 1 ? " player\n" : " players\n");
}

}  // namespace

Outcome runHistory(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = args.choice(kFormat);
  ChangeHistory history(path);
  // Each change counted, not listed: a history of large changes is read in the memory of one.
  const std::vector<HistoryEntry> entries = history.read(ChangeHistory::Changes::Counted);
  // Taken over every entry, since a change is marked undone by a later entry.
  const std::set<std::int64_t> undone = undoneChanges(entries);
  if (const auto id = args.value(kChange)) {
    // The list was read with changes counted only, so the chosen entry is read again in full by
    // its ID. Nothing found means the history changed between the two reads: a file error, status
    // 1.
    const std::optional<HistoryEntry> e = history.find(findChange(entries, *id, history).id);
    if (!e) fileError(history.path().string() + " changed while it was read; try again");
    showChange(*e, describeChange(entries, *e), undone.contains(e->id), path, format, out);
    return {};
  }

  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("file").value(history.league());
    json.key("changes").beginArray();
    // Entries are walked from the end, so the newest comes first.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      json.beginObject();
      json.key("id").value(e->id);
      json.key("time").value(e->time);
      json.key("source").value(e->source);
      json.key("action").value(e->action.kind);
      json.key("what").value(describeChange(entries, *e));
      json.key("players").value(static_cast<std::int64_t>(e->players));
      json.key("ratings").value(static_cast<std::int64_t>(e->ratings));
      json.key("undone").value(undone.contains(e->id));
      json.endObject();
    }
    json.endArray();
    json.endObject();
    return {};
  }
  // Only the table says so; JSON gives an empty changes array instead.
  if (entries.empty()) {
    out << "no changes recorded for " << screenText(history.league()) << '\n';
    return {};
  }
  printTable(out, {"id", "time", "source", "what", "players", "ratings", "undone"}, [&](const RowSink& row) {
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
      row({std::to_string(e->id), e->time, e->source, describeChange(entries, *e), std::to_string(e->players),
           std::to_string(e->ratings), undone.contains(e->id) ? "yes" : "no"});
  });
  return {};
}

const Command& historyCommand() {
  // Built on first use and kept for the rest of the run.
  static const Command command{
      {"history",
       "the changes recorded for a league, or every rating of one of them",
       "The changes recorded for the league, newest first: id, time, source (desktop or cli), what was\n"
       "done (an undo as \"undo of 4\" or, taking an undo back, \"redo of 4\"), players and ratings\n"
       "changed, and whether a later undo reverted it. With --change, every\n"
       "rating of that change: record, name, position, rating, old and new value.",
       {kLeagueOperand},
       {{kChange, "every rating of change ID"}, formatOption({"table", "json"}), outputOption()},
       notes({kNamingNote,
              "Exit status: 0 success; 1 a file or the change history cannot be read; 2 bad usage, or no such\n"
              "change.\n"})},
      runHistory};
  return command;
}

}  // namespace tav::cli
