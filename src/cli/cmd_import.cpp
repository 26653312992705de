// import: ratings back from a CSV of the export's shape. The whole file is checked
// before the first byte is written, so that a bad row never leaves a league half done.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/csv_reader.h"
#include "cli/league.h"
#include "cli/rating_changes.h"

namespace tav::cli {
namespace {

std::string readText(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) fileError(path + ": is a directory, not a CSV file");
  std::ifstream in(path, std::ios::binary);
  if (!in) fileError(path + ": cannot open: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) fileError(path + ": cannot read: " + std::strerror(errno));
  return text.str();
}

struct Columns {
  int record = -1;
  std::map<int, std::size_t> fixed;    // export column -> CSV column, other than record
  std::map<int, std::size_t> ratings;  // slot -> CSV column
};

Columns mapHeader(const CsvRow& header, const std::string& csvPath) {
  const auto known = exportHeader();
  Columns cols;
  std::vector<bool> seen(known.size(), false);
  for (std::size_t c = 0; c < header.fields.size(); ++c) {
    const auto it = std::find(known.begin(), known.end(), header.fields[c]);
    if (it == known.end())
      usageError(csvPath + ": row 1, column " + std::to_string(c + 1) + ": unknown column \"" + header.fields[c] + "\"");
    const auto k = static_cast<std::size_t>(it - known.begin());
    if (seen[k]) usageError(csvPath + ": row 1: column \"" + header.fields[c] + "\" appears twice");
    seen[k] = true;
    if (k == 0)
      cols.record = static_cast<int>(c);
    else if (k < kExportFixedColumns)
      cols.fixed[static_cast<int>(k)] = c;
    else
      cols.ratings[static_cast<int>(k - kExportFixedColumns)] = c;
  }
  if (cols.record < 0) usageError(csvPath + ": row 1: there is no \"record\" column");
  return cols;
}

}  // namespace

void runImport(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string& csvPath = args.operands[1];
  const bool dryRun = args.flag("dry-run");
  checkMayWrite(path, args.flag("yes") || dryRun);
  const League league = readLeague(path);
  const auto rows = parseCsv(readText(csvPath), csvPath);
  if (rows.empty()) usageError(csvPath + ": no header row");
  const Columns cols = mapHeader(rows.front(), csvPath);
  const auto header = exportHeader();

  std::vector<RatingChange> changes;
  std::vector<bool> named(league.records.size(), false);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    // A blank line or a row of empty cells, as spreadsheets leave below the data, names no record.
    if (std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) { return f.empty(); })) continue;
    const std::string where = csvPath + ": row " + std::to_string(r + 1);
    if (row.fields.size() != rows.front().fields.size())
      usageError(where + " (line " + std::to_string(row.line) + ") has " + std::to_string(row.fields.size()) +
                 " fields, the header has " + std::to_string(rows.front().fields.size()));
    const std::string& indexText = row.fields[static_cast<std::size_t>(cols.record)];
    if (league.records.empty()) usageError(where + ": " + path + " holds no records");
    const auto index = static_cast<std::size_t>(
        parseInteger(indexText, 0, static_cast<long long>(league.records.size()) - 1, where + ", column record"));
    if (named[index]) usageError(where + ", column record: record " + indexText + " appears twice");
    named[index] = true;
    const PlayerRecord& record = league.records[index];
    // Only ratings are written back; any other cell must still say what the file holds,
    // which also catches a CSV taken from another league.
    const auto expected = exportCells(record, index);
    for (const auto& [k, c] : cols.fixed)
      if (row.fields[c] != expected[static_cast<std::size_t>(k)])
        usageError(where + ", column " + header[static_cast<std::size_t>(k)] + ": \"" + row.fields[c] +
                   "\" differs from record " + indexText + " of " + path + " (\"" +
                   expected[static_cast<std::size_t>(k)] + "\"); import writes ratings only");
    for (const auto& [slot, c] : cols.ratings) {
      const auto wanted = parseInteger(row.fields[c], 0, 255, where + ", column " + exportSlotName(slot));
      if (wanted != record.rating(slot))
        addHeldChange(changes, record, index, slot, static_cast<int>(wanted));
    }
  }
  std::sort(changes.begin(), changes.end());
  if (!dryRun) writeRatingChanges(path, changes);
  printRatingChanges(out, league, changes, dryRun);
}

}  // namespace tav::cli
