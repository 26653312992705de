// import: ratings back from a CSV of the export's shape. The whole file is checked
// before the first byte is written, so that a bad row never leaves a league half done.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_set>

#include "adjust/core/rating_lookup.h"
#include "cli/change_history.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/csv_reader.h"
#include "cli/open_league.h"
#include "cli/output.h"
#include "cli/rating_changes.h"
#include "common/name_match.h"
#include "playerfile/regular_file.h"

namespace tav::cli {
namespace {

// Far above the CSV of any real league, and a bound on the memory that a CSV can take.
constexpr std::uint64_t kMaxCsvBytes = 64u << 20;

constexpr const char* kStandardInput = "standard input";

// "-" is standard input: a pipe or a terminal, read to its end.
std::string readStandardInput() {
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = restartOnSignal([&] { return ::read(STDIN_FILENO, buffer, sizeof buffer); });
    if (n < 0) fileError(std::string(kStandardInput) + ": cannot read: " + std::strerror(errno));
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxCsvBytes) usageError(std::string(kStandardInput) + ": is larger than 64 MiB, the most a CSV file may hold");
  }
}

std::string readCsv(const std::string& path) {
  if (path == "-") return readStandardInput();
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

// The export's columns; a rating also by any name that stands for it in every position.
Columns mapHeader(const CsvRow& header, const std::string& csvName) {
  const auto known = exportHeader();
  Columns cols;
  for (std::size_t c = 0; c < header.fields.size(); ++c) {
    const std::string& name = header.fields[c];
    const std::string where = csvName + ": row 1, column " + std::to_string(c + 1);
    const auto fixed = std::find(known.begin(), known.begin() + kExportFixedColumns, name);
    const bool isFixed = fixed != known.begin() + kExportFixedColumns;
    const auto slot = isFixed ? std::nullopt : findRating(name, std::nullopt);
    if (!isFixed && !slot) {
      if (isRatingName(name)) resolveRating(name, std::nullopt, where);  // says whose rating it is
      const auto nearest = nearestName(name, known);
      usageError(where + ": unknown column \"" + name + "\"" + (nearest ? " (did you mean " + *nearest + "?)" : ""));
    }
    std::map<int, std::size_t>& into = isFixed ? cols.fixed : cols.ratings;
    const int key = isFixed ? static_cast<int>(fixed - known.begin()) : *slot;
    if (!into.emplace(key, c).second)
      usageError(where + ": \"" + name + "\" is column " + std::to_string(into.at(key) + 1) + " (\"" +
                 header.fields[into.at(key)] + "\") again");
  }
  const auto record = cols.fixed.find(0);
  if (record == cols.fixed.end()) usageError(csvName + ": row 1: there is no \"record\" column");
  cols.record = static_cast<int>(record->second);
  cols.fixed.erase(record);
  return cols;
}

// Spreadsheets save in the code page of their system unless told to use UTF-8: the names then
// keep their plain letters and lose or garble only the others.
bool differsOnlyInEncoding(const std::string& cell, const std::string& expected) {
  auto skeleton = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      const bool plain = static_cast<unsigned char>(c) < 0x80;
      if (plain) out += c;
      else if (out.empty() || out.back() != '\x80') out += '\x80';
    }
    return out;
  };
  const bool accented = std::any_of(expected.begin(), expected.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return accented && skeleton(cell) == skeleton(expected);
}

}  // namespace

Outcome runImport(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string& csvPath = args.operands[1];
  const std::string csvName = csvPath == "-" ? kStandardInput : csvPath;
  const std::string format = args.choice(kFormat);
  const bool dryRun = args.flag(kDryRun);
  checkMayWrite(path, args.flag(kYes) || dryRun);
  PlayerFile file;
  std::optional<LeagueReader> reader;
  if (dryRun)
    reader.emplace(path);
  else
    openForWriting(file, path);
  // Read before the lock is taken: a pipe may keep it waiting.
  const std::string text = readCsv(csvPath);
  // From the first read of the league's records to the last write, so that no other writer
  // changes a record between its check and its writing.
  std::optional<ChangeWriter> writer;
  if (!dryRun) writer.emplace(file, recordChange(args, path, ChangeAction(kImportKind)));
  LeagueReader& league = dryRun ? *reader : writer->league();
  CsvReader csv(text, csvName);
  CsvRow header;
  if (!csv.next(header)) usageError(csvName + ": no header row");
  const Columns cols = mapHeader(header, csvName);
  const auto columnNames = exportHeader();

  Edits edits;
  std::unordered_set<std::size_t> named;
  CsvRow row;
  for (int rowNumber = 2; csv.next(row); ++rowNumber) {
    // A blank line or a row of empty cells, as spreadsheets leave below the data, names no record.
    if (std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) { return f.empty(); })) continue;
    const std::string where = csvName + ": row " + std::to_string(rowNumber);
    if (row.fields.size() != header.fields.size())
      usageError(where + " (line " + std::to_string(row.line) + ") has " + std::to_string(row.fields.size()) +
                 " fields, the header has " + std::to_string(header.fields.size()));
    const std::string& indexText = row.fields[static_cast<std::size_t>(cols.record)];
    if (league.recordCount() == 0) usageError(where + ": " + path + " holds no records");
    const auto index = static_cast<std::size_t>(
        parseInteger(indexText, 0, static_cast<long long>(league.recordCount()) - 1, where + ", column record"));
    if (!named.insert(index).second) usageError(where + ", column record: record " + indexText + " appears twice");
    RecordPair pair{index, {}, {}, {}};
    if (!league.readAt(index, pair.before))
      fileError(path + ": record " + std::to_string(index) + " is no longer in the file: it was shortened meanwhile");
    pair.after = pair.before;
    // Only ratings are written back; any other cell must still say what the file holds,
    // which also catches a CSV taken from another league.
    const auto expected = exportCells(pair.before, index);
    for (const auto& [k, c] : cols.fixed) {
      const std::string& want = expected[static_cast<std::size_t>(k)];
      if (row.fields[c] == want) continue;
      const std::string at = where + ", column " + columnNames[static_cast<std::size_t>(k)] + ": ";
      if (differsOnlyInEncoding(row.fields[c], want))
        usageError(at + "differs from record " + indexText + " of " + path + " (\"" + want +
                   "\") only in its accented letters: the CSV was saved in another encoding than the export's "
                   "UTF-8; save it as UTF-8 and import it again");
      usageError(at + "\"" + row.fields[c] + "\" differs from record " + indexText + " of " + path + " (\"" + want +
                 "\"); import writes ratings only");
    }
    // A rating the cell gives as stored stays as it is, even outside 20..99.
    for (const auto& [slot, c] : cols.ratings) {
      const auto wanted = parseInteger(row.fields[c], 0, 255, where + ", column " + header.fields[c]);
      pair.typed[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(wanted);
      if (wanted != pair.before.rating(slot)) pair.after.setRating(slot, holdRating(wanted));
    }
    if (pair.after != pair.before) edits.push(pair);
  }
  if (!dryRun) {
    edits.forEach([&](const RecordPair& p) { writer->plan(static_cast<std::uint32_t>(p.record), p.before, p.after); });
    writer->write();
    writer.reset();
    file.close();  // reports a failure to close
  }
  if (format == "json") {
    JsonWriter json(out);
    json.beginObject();
    json.key("changes");
    writeChangesJson(json, edits, true);
    json.endObject();
  } else {
    printRatingChanges(out, edits, dryRun, true);
  }
  return {!dryRun && edits.size() > 0};
}

const Command& importCommand() {
  static const Command command{
      {"import",
       "writes back the ratings of a CSV shaped like the export",
       "Writes the ratings of a CSV shaped like the export back, held within 20..99, only where they\n"
       "differ; the report gives each value as typed beside the one written. CSV is a file, or - for\n"
       "standard input; its fields are separated by commas, or by semicolons or tabs as the header row\n"
       "shows. A rating's column may carry any name that stands for it in every position (SPEED, speed,\n"
       "SLOT5). Any bad row refuses the whole CSV before anything is written.",
       {kLeagueOperand, {"CSV", "the CSV file, or - for standard input", ValueKind::Csv}},
       writingOptions({}),
       writingNotes({kNamingNote})},
      runImport};
  return command;
}

}  // namespace tav::cli
