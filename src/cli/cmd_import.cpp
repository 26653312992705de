// import: ratings back from a CSV of the export's shape. The whole file is checked
// before the first byte is written, so that a bad row never leaves a league half done.
#include <algorithm>
#include <map>
#include <optional>
#include <unordered_set>

#include "playerfile/regular_file.h"
#include "cli/change_history.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/csv_reader.h"
#include "cli/league.h"
#include "cli/rating_changes.h"

namespace tav::cli {
namespace {

// Far above the CSV of any real league, and a bound on the memory that a CSV can take.
constexpr std::uint64_t kMaxCsvBytes = 64u << 20;

std::string readCsv(const std::string& path) {
  FileText csv = readRegularFile(path, kMaxCsvBytes);
  const std::string message = path + ": " + csv.problem.describe("a CSV file");
  if (csv.problem.kind == FileProblem::TooLarge) usageError(message);
  if (csv.problem) fileError(message);
  return std::move(csv.bytes);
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

bool runImport(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string& csvPath = args.operands[1];
  const bool dryRun = args.flag("dry-run");
  checkMayWrite(path, args.flag("yes") || dryRun);
  // Held from the first read of the league to the last write, so that no other writer
  // changes a record between its check and its writing.
  PlayerFile file;
  std::optional<PlayerFile::WriteLock> lock;
  if (!dryRun) {
    openForWriting(file, path);
    lock.emplace(file);
  }
  LeagueReader league(path);
  const std::string text = readCsv(csvPath);
  CsvReader csv(text, csvPath);
  CsvRow header;
  if (!csv.next(header)) usageError(csvPath + ": no header row");
  const Columns cols = mapHeader(header, csvPath);
  const auto columnNames = exportHeader();

  Edits edits;
  std::unordered_set<std::size_t> named;
  CsvRow row;
  for (int rowNumber = 2; csv.next(row); ++rowNumber) {
    // A blank line or a row of empty cells, as spreadsheets leave below the data, names no record.
    if (std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) { return f.empty(); })) continue;
    const std::string where = csvPath + ": row " + std::to_string(rowNumber);
    if (row.fields.size() != header.fields.size())
      usageError(where + " (line " + std::to_string(row.line) + ") has " + std::to_string(row.fields.size()) +
                 " fields, the header has " + std::to_string(header.fields.size()));
    const std::string& indexText = row.fields[static_cast<std::size_t>(cols.record)];
    if (league.recordCount() == 0) usageError(where + ": " + path + " holds no records");
    const auto index = static_cast<std::size_t>(
        parseInteger(indexText, 0, static_cast<long long>(league.recordCount()) - 1, where + ", column record"));
    if (!named.insert(index).second) usageError(where + ", column record: record " + indexText + " appears twice");
    RecordPair pair{index, {}, {}};
    if (!league.readAt(index, pair.before))
      fileError(path + ": record " + std::to_string(index) + " is no longer in the file: it was shortened meanwhile");
    pair.after = pair.before;
    // Only ratings are written back; any other cell must still say what the file holds,
    // which also catches a CSV taken from another league.
    const auto expected = exportCells(pair.before, index);
    for (const auto& [k, c] : cols.fixed)
      if (row.fields[c] != expected[static_cast<std::size_t>(k)])
        usageError(where + ", column " + columnNames[static_cast<std::size_t>(k)] + ": \"" + row.fields[c] +
                   "\" differs from record " + indexText + " of " + path + " (\"" +
                   expected[static_cast<std::size_t>(k)] + "\"); import writes ratings only");
    // A rating the cell gives as stored stays as it is, even outside 20..99.
    for (const auto& [slot, c] : cols.ratings) {
      const auto wanted = parseInteger(row.fields[c], 0, 255, where + ", column " + exportSlotName(slot));
      if (wanted != pair.before.rating(slot)) pair.after.setRating(slot, holdRating(wanted));
    }
    if (pair.after != pair.before) edits.push(pair);
  }
  if (!dryRun) {
    writeRatingChanges(file, edits, recordChange(args, path, ChangeAction(kImportKind)));
    file.close();  // reports a failure to close
  }
  printRatingChanges(out, edits, dryRun);
  return !dryRun && edits.size() > 0;
}

}  // namespace tav::cli
