// set: one rating of one record, written as the rankings dialog writes a typed rating.
#include "cli/change_history.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/open_league.h"
#include "cli/output.h"
#include "cli/rating_changes.h"
#include "playerfile/player_facts.h"
#include "rankings/core/ranking.h"

namespace tav::cli {

// Everything that can be checked without the file is checked first. The league is then opened for
// writing under a lock, the record is read, and a rating is written only when the held value
// differs from the stored one.
Outcome runSet(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = args.choice(kFormat);
  const std::string& recordText = args.required(kRecord);
  const std::string& ratingText = args.required(kRating);
  // Any typed value from 0 to 65535 is accepted here; it is held within 20..99 only when it is
  // written and reported.
  const auto value = parseInteger(args.required(kValue), 0, 65535, optionLabel(kValue));
  // Permission to write is decided before the file is opened, with --yes passed along.
  checkMayWrite(path, args.flag(kYes));

  PlayerFile file;
  openForWriting(file, path);
  // The lock lives until the function returns, so reading the old value and writing the new one
  // both happen while it is held.
  const PlayerFile::WriteLock lock(file);
  const auto count = file.recordCount();
  // An empty league is refused, because the record range below would run from 0 to -1.
  if (count == 0) usageError(path + ": holds no records");
  // A record index must lie in 0..count-1; for example, a league of 120 records accepts 0 to 119.
  const auto index = parseInteger(recordText, 0, static_cast<long long>(count) - 1, optionLabel(kRecord));
  PlayerRecord buffer;
  file.seekRecord(index);
  file.readNext(buffer);
  // The record has to be read first, because rating names are resolved against the position stored
  // in that record.
  const int slot = resolveRating(ratingText, positionOf(buffer), optionLabel(kRating));
  const int oldValue = buffer.rating(slot);
  // The comparison uses the held value, not the typed one. For example, typing 5 against a stored
  // 20 holds to 20, so nothing is written and no change is recorded.
  const int held = holdRating(value);
  // WriteRating receives the value as typed, together with the history entry that recordChange
  // builds from the arguments.
  if (held != oldValue)
    WriteRating(file, static_cast<std::uint32_t>(index), slot, static_cast<unsigned>(value),
                recordChange(args, path, ChangeAction(kSetKind)));
  file.close();  // reports a failure to close
  // Whether the rating changed decides both the report and the Outcome returned.
  const bool changed = held != oldValue;
  // The old and held values are narrowed to bytes here; a held value lies within 20..99.
  const RatingChange change{static_cast<std::uint32_t>(index), static_cast<std::uint8_t>(slot),
                            static_cast<std::uint8_t>(oldValue), static_cast<std::uint8_t>(held)};
  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("changes").beginArray();
    // When nothing changed, the changes array stays empty. Otherwise the typed value is written
    // beside the held one.
    if (changed) writeChangeJson(json, change, &buffer, static_cast<int>(value));
    json.endArray();
    json.endObject();
  } else {
    // A value held within 20..99 is told, so that 5 written as 20 surprises no one.
    std::string note = held != value ? std::to_string(value) + " typed, held within 20..99" : "";
    // For example, a typed 5 against a stored 20 gives the note "5 typed, held within 20..99;
    // unchanged".
    if (!changed) note += (note.empty() ? "" : "; ") + std::string("unchanged");
    out << "record " << index << " (" << screenText(playerName(buffer)) << ", "
        << (positionName(buffer).empty() ? "no position" : positionName(buffer)) << ") " << ratingNameOf(buffer, slot)
        << ": " << oldValue << " -> " << held << (note.empty() ? "" : " (" + note + ")") << '\n';
  }
  // The Outcome tells the caller whether the league was changed.
  return {changed};
}

const Command& setCommand() {
  // The {.dryRun = false} setting means set offers no --dry-run option.
  static const Command command{
      {"set",
       "writes one rating of one player, as Player Ratings writes a typed one",
       "Writes one rating of record I, held within 20..99: the report tells a value held, and JSON gives\n"
       "the value typed beside the one written. R is a rating of that record's position.",
       {kLeagueOperand},
       writingOptions({{kRecord, "the record (0 is the first)", kRequired},
                       {kRating, "the rating", kRequired},
                       {kValue, "the value, 0..65535, written as 20..99", kRequired}},
                      {.dryRun = false}),
       writingNotes({kRatingNote, kNamingNote})},
      runSet};
  return command;
}

}  // namespace tav::cli
