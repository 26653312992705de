// rank: the Player Ratings dialog's list, for a terminal or a spreadsheet.
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "playerfile/league.h"
#include "playerfile/player_facts.h"
#include "rankings/core/ranking.h"

namespace tav::cli {
namespace {

// Ranking writes nothing: a league on a read-only file or medium ranks as well.
void openForRanking(PlayerFile& file, const std::string& path) {
  // A successful read-only open returns at once; the two lines after it run only when the open
  // fails.
  if (file.open(path, PlayerFile::Access::ReadOnly)) return;
  LeagueReader{path};  // says why it cannot be opened
  // This plain message is reached only if the LeagueReader line above has not already ended the
  // command with its own reason.
  fileError(path + ": cannot open");
}

}  // namespace

// Every option is resolved before the league is opened. The ranking is then built and written as
// JSON, CSV or a table, and each format returns on its own.
Outcome runRank(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string format = args.choice(kFormat);
  const int position = resolvePosition(args.required(kPosition), optionLabel(kPosition));
  // The rating is resolved against the resolved position, so the same rating text can name
  // different slots for different positions.
  const int slot = resolveRating(args.required(kRating), position, optionLabel(kRating));
  // The value() call cannot fail here: rank offers categoryOption(false), whose choices are only
  // team and free, and categoryChoice gives an empty optional only for all.
  const int categorySel = categoryChoice(args).value();
  const std::string categoryText(categoryName(categorySel));

  PlayerFile file;
  openForRanking(file, path);  // nothing is written
  const Ranking ranking = BuildRanking(file, position, slot, categorySel);
  const std::string positionName(positionInfo(position).name);
  const std::string rating = ratingName(position, slot);

  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("position").value(positionName);
    json.key("rating").value(rating);
    json.key("category").value(categoryText);
    json.key("count").value(static_cast<std::int64_t>(ranking.entries.size()));
    json.key("median").value(ranking.median);
    json.key("average").value(ranking.average);
    json.key("entries").beginArray();
    // One record buffer is reused for every entry. A ranking entry carries only its index, number,
    // label and rating, so the full record is read again to give JSON the same fields that show
    // gives.
    PlayerRecord record;
    for (std::size_t i = 0; i < ranking.entries.size(); ++i) {
      const RankEntry& e = ranking.entries[i];
      file.seekRecord(e.index);
      // Each entry seeks to its own record index. A read that returns anything other than
      // kRecordSize ends the command with the path and kShortenedText.
      if (file.readNext(record) != kRecordSize) fileError(path + ": " + kShortenedText);
      json.beginObject();
      // Ranks count from 1: the entry at position 0 of the best-first list is rank 1.
      json.key("rank").value(static_cast<std::int64_t>(i + 1));
      json.key("label").value(nameToUtf8(e.label));
      writePlayerFields(json, playerFacts(record, e.index));
      json.endObject();
    }
    json.endArray();
    json.endObject();
    return {};
  }
  // The CSV and table formats share these five cells, so both give the same columns in the same
  // order: rank, record index, number, label and rating.
  auto cells = [&](std::size_t i) {
    const RankEntry& e = ranking.entries[i];
    return std::vector<std::string>{std::to_string(i + 1), std::to_string(e.index), std::to_string(e.number),
                                    nameToUtf8(e.label), std::to_string(e.rating)};
  };
  if (format == "csv") {
    writeCsvRow(out, {"rank", "record", "number", "label", "rating"});
    for (std::size_t i = 0; i < ranking.entries.size(); ++i) writeCsvRow(out, cells(i));
    return {};
  }
  // The summary line comes first; for example, a single entry reads "1 player" and any other count
  // reads "players".
  out << positionName << " by " << rating << ", " << categoryText << ": " << ranking.entries.size()
      << (ranking.entries.size() == 1 ? " player" : " players") << ", median " << ranking.median << ", average "
      << ranking.average << "\n\n";
  // With no entries only the summary line is written, and no table follows it.
  if (!ranking.entries.empty())
    printTable(out, {"rank", "record", "number", "label", "rating"}, [&](const RowSink& row) {
      for (std::size_t i = 0; i < ranking.entries.size(); ++i) row(cells(i));
    });
  return {};
}

const Command& rankCommand() {
  // The command is built once, on the first call, and every later call returns the same object.
  static const Command command{
      {"rank",
       "a position's players best first by one rating, as Player Ratings lists them",
       "The rankable players of position P and the category (team: status 0..2, free: 3..4), best first\n"
       "by rating R, labelled as the Player Ratings dialog labels them, with the median and the average.\n"
       "JSON gives each player in the shape that show and export give him, with his rank and label.",
       {kLeagueOperand},
       {{kPosition, "the position", kRequired},
        {kRating, "the rating to rank by", kRequired},
        categoryOption(false),
        formatOption({"table", "csv", "json"}),
        outputOption()},
       notes({kPositionNote, kRatingNote, kNamingNote, kReadingExit})},
      runRank};
  return command;
}

}  // namespace tav::cli
