#include "cli/cli.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <utility>

#include "adjust/core/adjustment.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "cli/output.h"
#include "history/undo.h"
#include "playerfile/open_rules.h"
#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"

namespace tav::cli {
namespace {

constexpr const char* kPositionNote =
    "P is a position: its name (QUARTERBACK), its check-box label (QB) or its code 0..16, in any case.\n";
constexpr const char* kRatingNote =
    "R is a rating of the position: its name in the Rating list (SPEED, BLOCK_P, READ COVERAGE),\n"
    "the amount option that feeds it (speed, pass-block, read-coverage), SLOT0..SLOT19 or the slot\n"
    "number 0..19; in any case, with blanks, \"_\" and \"-\" alike.\n";
constexpr const char* kNamingNote =
    "Output names a rating as the Rating list does for the player's position (SPEED, READ COVERAGE);\n"
    "a slot 16..19 that the position does not use, and a column that stands for players of several\n"
    "positions, is SLOT16..SLOT19. This holds for every table, CSV header and JSON key.\n";
constexpr const char* kWritingNote =
    "A file whose name begins with \"T\" (a team file) is refused and DEFPLYRS.LGE is written only\n"
    "with --yes; both rules also apply to the file that a link leads to.\n";
constexpr const char* kHistoryNote =
    "Each change is recorded in the league's history ($XDG_STATE_HOME/tavrolin) before it is written;\n"
    "when the history cannot be kept nothing is written, unless --no-history is given.\n";
constexpr const char* kReadingExit =
    "Exit status: 0 success; 1 a file cannot be opened, read or written; 2 bad usage or input.\n";
constexpr const char* kWritingExit =
    "Exit status: 0 success; 1 a file cannot be opened, read or written, the change history cannot be\n"
    "kept or trusted, or the league was shortened during the pass (records written before stay\n"
    "written); 2 bad usage or input, nothing written; 4 the league was changed but the report of it\n"
    "could not be written (do not run it again).\n";
constexpr const char* kHistoryExit =
    "Exit status: 0 success; 1 a file or the change history cannot be read; 2 bad usage, or no such\n"
    "change.\n";
constexpr const char* kUndoExit =
    "Exit status: 0 success; 1 a file cannot be opened, read or written, or the change history cannot\n"
    "be kept or trusted; 2 bad usage, or nothing to undo (no such change, or undone already); 3 a\n"
    "rating was changed since, nothing written; 4 the league was changed back but the report of it\n"
    "could not be written (do not run it again).\n";
constexpr const char* kDiffExit =
    "Exit status, as diff(1) gives it: 0 the leagues are the same; 1 they differ; 2 trouble (a file\n"
    "that cannot be read, leagues of different lengths, bad usage).\n";

std::string notes(std::initializer_list<const char*> paragraphs) {
  std::string text;
  for (const char* p : paragraphs) text += (text.empty() ? "" : "\n") + std::string(p);
  return text;
}

OptionSpec formatSpec(const std::string& formats) {
  return {"format", formats, "what to write (" + formats.substr(0, formats.find('|')) + " when not given)"};
}

OptionSpec noHistorySpec() { return {"no-history", "", "write without recording the change in the league's history"}; }

OptionSpec outputSpec() {
  return {"output", "OUT",
          "write to the file OUT instead of standard output (\"-\"); never to a league: a name that ends in .lge, "
          "or a file that the command reads, is refused"};
}

// The adjust options: --positions, the 34 amounts with what each feeds, and the rest.
std::vector<OptionSpec> adjustOptions() {
  std::vector<OptionSpec> options{{"positions", "LIST", "the positions to edit, e.g. QB,RB or all", true}};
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
    options.push_back({std::string(field.name), "N",
                       std::string(field.tacklingRange ? "-99..99 " : "") + "added to " + ratingName(first, field.slot) +
                           " of " + whom});
  }
  options.push_back({"dry-run", "", "report what would change and write nothing"});
  options.push_back({"yes", "", "write DEFPLYRS.LGE"});
  options.push_back(noHistorySpec());
  options.push_back(formatSpec("table|json"));
  options.push_back(outputSpec());
  return options;
}

struct Command {
  CommandSpec spec;
  std::function<Outcome(const ParsedArgs&, std::ostream&)> run;
  int troubleStatus = kExitFile;  // the status of a failure that is not bad usage
};

const std::vector<Command>& commands() {
  static const std::vector<Command> table{
      {{"info",
        "the league at a glance, and what to know before editing it",
        "The league at a glance: records, trailing bytes, players per position, and what to know before\n"
        "editing (numbers that differ from the index, stray positions and statuses, ratings outside\n"
        "20..99 by slot). JSON gives each problem as {\"kind\", \"record\", \"details\"}.",
        {{"FILE", "the league player file"}},
        {formatSpec("table|json"), outputSpec()},
        notes({kNamingNote, kReadingExit})},
       runInfo},
      {{"show",
        "players by name, record or position, with all twenty ratings",
        "The players whose name contains TEXT (in any case, accented letters too), the player of record\n"
        "I, or the players of position P; given together, a player must meet them all; none given, every\n"
        "player. Each with number, status, position, whether Player Ratings can rank him, and the twenty\n"
        "ratings under the names of his position.",
        {{"FILE", "the league player file"}},
        {{"name", "TEXT", "players whose name contains TEXT"},
         {"record", "I", "the player of record I (0 is the first)"},
         {"position", "P", "players of position P"},
         formatSpec("table|csv|json"),
         outputSpec()},
        notes({kPositionNote, kNamingNote, kReadingExit})},
       runShow},
      {{"rank",
        "a position's players best first by one rating, as Player Ratings lists them",
        "The rankable players of position P and the category (team: status 0..2, free: 3..4), best first\n"
        "by rating R, labelled as the Player Ratings dialog labels them, with the median and the average.",
        {{"FILE", "the league player file"}},
        {{"position", "P", "the position", true},
         {"rating", "R", "the rating to rank by", true},
         {"category", "team|free", "on a team or free agents (team when not given)"},
         formatSpec("table|csv|json"),
         outputSpec()},
        notes({kPositionNote, kRatingNote, kNamingNote, kReadingExit})},
       runRank},
      {{"stats",
        "how one rating is spread over a position: quartiles, mean, histogram, chart",
        "How rating R is spread over the players of position P that Player Ratings ranks (rankable, of\n"
        "the category; all: every player of the position): count, minimum, quartiles, median, mean,\n"
        "maximum, and a histogram in buckets of 5 (20-24 .. 95-99, with 0-19 and 100-255 when a stored\n"
        "rating lies there). Quartiles by nearest rank: the q-quantile is the ceil(q * count)-th smallest\n"
        "rating, so that the median is the Player Ratings dialog's (the lower middle one for an even\n"
        "count). --by-position gives one row for each position that has rating R. CSV gives a row for\n"
        "each bucket, with its position's figures; svg a bar chart for a web page, self-contained.",
        {{"FILE", "the league player file"}},
        {{"position", "P", "the position"},
         {"by-position", "", "every position that has the rating, instead of --position"},
         {"rating", "R", "the rating", true},
         {"category", "team|free|all", "on a team, free agents, or every player (team when not given)"},
         formatSpec("table|csv|json|svg"),
         outputSpec()},
        notes({kPositionNote, kRatingNote, kNamingNote, kReadingExit})},
       runStats},
      {{"adjust",
        "adds amounts to the ratings of whole positions, as \"Make Changes\" does",
        "Adds the amounts to every player of the listed positions and holds all twenty ratings of each\n"
        "within 20..99, as \"Make Changes\" does. LIST: positions separated by commas, or all (an empty\n"
        "LIST edits no one). Each amount is a signed integer, -32768..32767 but tackling -99..99, read\n"
        "as the form reads it; a missing one is 0.",
        {{"FILE", "the league player file"}},
        adjustOptions(),
        notes({kPositionNote, kNamingNote, kWritingNote, kHistoryNote, kWritingExit})},
       runAdjust},
      {{"set",
        "writes one rating of one player, as Player Ratings writes a typed one",
        "Writes one rating of record I, held within 20..99. R is a rating of that record's position.",
        {{"FILE", "the league player file"}},
        {{"record", "I", "the record (0 is the first)", true},
         {"rating", "R", "the rating", true},
         {"value", "N", "the value, 0..65535, written as 20..99", true},
         {"yes", "", "write DEFPLYRS.LGE"},
         noHistorySpec(),
         formatSpec("table|json"),
         outputSpec()},
        notes({kRatingNote, kNamingNote, kWritingNote, kHistoryNote, kWritingExit})},
       runSet},
      {{"export",
        "every record as CSV or JSON",
        "Every record: index, number, status, names, rankable, position code and name, and the twenty\n"
        "ratings. The CSV columns stand for every position, so slots 16..19 are SLOT16..SLOT19; JSON\n"
        "names them by each player's position.",
        {{"FILE", "the league player file"}},
        {formatSpec("csv|json"), outputSpec()},
        notes({kNamingNote, kReadingExit})},
       runExport},
      {{"import",
        "writes back the ratings of a CSV shaped like the export",
        "Writes the ratings of a CSV shaped like the export back, held within 20..99, only where they\n"
        "differ. CSV is a file, or - for standard input; its fields are separated by commas, or by\n"
        "semicolons or tabs as the header row shows. A rating's column may carry any name that stands\n"
        "for it in every position (SPEED, speed, SLOT5). Any bad row refuses the whole CSV before\n"
        "anything is written.",
        {{"FILE", "the league player file"}, {"CSV", "the CSV file, or - for standard input"}},
        {{"dry-run", "", "report what would change and write nothing"},
         {"yes", "", "write DEFPLYRS.LGE"},
         noHistorySpec(),
         formatSpec("table|json"),
         outputSpec()},
        notes({kNamingNote, kWritingNote, kHistoryNote, kWritingExit})},
       runImport},
      {{"diff",
        "the rating changes between two copies of a league",
        "The rating changes between two copies of a league of the same length, the records whose other\n"
        "bytes differ, and whether the bytes after the last whole record differ.",
        {{"OLD", "the league as it was"}, {"NEW", "the league as it is"}},
        {formatSpec("table|csv|json"), outputSpec()},
        notes({kNamingNote, kDiffExit})},
       runDiff, kExitUsage},
      {{"history",
        "the changes recorded for a league, or every rating of one of them",
        "The changes recorded for the league, newest first: id, time, source (desktop or cli), what was\n"
        "done, players and ratings changed, and whether a later undo reverted it. With --change, every\n"
        "rating of that change: record, name, position, rating, old and new value.",
        {{"FILE", "the league player file"}},
        {{"change", "ID", "every rating of change ID"}, formatSpec("table|json"), outputSpec()},
        notes({kNamingNote, kHistoryExit})},
       runHistory},
      {{"undo",
        "gives the ratings of a recorded change their old values back",
        "Gives every rating of the latest change not yet undone (or of change ID) its old value back. A\n"
        "rating that holds its old value already needs nothing. If any holds neither its old nor its new\n"
        "value (something changed it since), nothing is written, those ratings are listed and the exit\n"
        "status is 3. The undo is itself recorded as a change: undoing it redoes.",
        {{"FILE", "the league player file"}},
        {{"change", "ID", "the change to undo (the latest not yet undone when not given)"},
         {"dry-run", "", "report what would change and write nothing"},
         {"yes", "", "write DEFPLYRS.LGE"},
         formatSpec("table|json"),
         outputSpec()},
        notes({kNamingNote, kWritingNote, kUndoExit})},
       runUndo},
  };
  return table;
}

const std::vector<CommandSpec>& commandSpecs() {
  static const std::vector<CommandSpec> specs = [] {
    std::vector<CommandSpec> out;
    for (const auto& c : commands()) out.push_back(c.spec);
    return out;
  }();
  return specs;
}

ProgramSpec programSpec() {
  return {"tavrolin-cli: Tavrolin's edits of a league player file without a window, for scripts and\n"
          "spreadsheets. \"tavrolin-cli help COMMAND\" (or COMMAND --help) explains one command; \"--\" ends\n"
          "the options, so that an operand may begin with \"-\".",
          notes({kNamingNote,
                 kHistoryNote,
                 "Exit status: 0 success (diff: the same); 1 a file cannot be opened, read or written, or the\n"
                 "change history cannot be kept (diff: the leagues differ); 2 bad usage or input (diff: any\n"
                 "trouble); 3 an undo refused because a rating was changed since; 4 the league was changed but\n"
                 "the report of it could not be written.\n"}),
          std::string("tavrolin-cli ") + TAVROLIN_VERSION};
}

bool endsInLge(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".lge";
}

// The file of --output, refused when it is or leads to a league or is one of the command's files.
int openReport(const std::string& path, const std::vector<std::string>& operands) {
  const std::string target = finalPath(path);
  if (endsInLge(path) || endsInLge(target))
    usageError("option --output: " + path + (endsInLge(path) ? "" : " (leads to " + target + ")") +
               ": a report never goes into a league file (*.lge)");
  struct stat report{};
  if (::stat(path.c_str(), &report) == 0)
    for (const std::string& operand : operands) {
      struct stat read{};
      if (operand != "-" && ::stat(operand.c_str(), &read) == 0 && read.st_dev == report.st_dev && read.st_ino == report.st_ino)
        usageError("option --output: " + path + ": the command reads this file" +
                   (operand == path ? "" : " (as " + operand + ")"));
    }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) fileError(path + ": cannot open for writing: " + std::strerror(errno));
  return fd;
}

}  // namespace

std::vector<CommandOptions> acceptedCommandLine() {
  std::vector<CommandOptions> accepted{{"", {"help", "version"}}};
  for (const auto& c : commands()) {
    CommandOptions& command = accepted.emplace_back(CommandOptions{c.spec.name, {"help"}});
    for (const OptionSpec& o : c.spec.options) command.options.push_back(o.name);
  }
  return accepted;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, int outFd) {
  const Command* command = nullptr;
  int reportFd = -1;
  // The report's file is closed on every path, after the stream over it has let go; a failure
  // to close it counts only when all else went well.
  struct CloseReport {
    int& fd;
    ~CloseReport() {
      if (fd >= 0) systemCalls().close(fd);
    }
  } closeReport{reportFd};
  std::optional<FdStreamBuf> reportBuffer;
  std::optional<std::ostream> reportFile;
  const auto trouble = [&](int status) { return status == kExitFile && command ? command->troubleStatus : status; };
  try {
    const CommandLine line = parseCommandLine(commandSpecs(), programSpec(), args);
    std::ostream* report = &out;
    std::string reportName = "standard output";
    Outcome outcome;
    if (line.print) {
      out << *line.print;
    } else {
      command = &*std::find_if(commands().begin(), commands().end(),
                               [&](const Command& c) { return c.spec.name == line.command->name; });
      if (const auto output = line.args.value("output"); output && *output != "-") {
        reportFd = openReport(*output, line.args.operands);
        reportBuffer.emplace(reportFd);
        reportFile.emplace(&*reportBuffer);
        report = &*reportFile;
        reportName = *output;
      }
      outcome = command->run(line.args, *report);
    }
    report->flush();
    // Some file systems report a failed write only when the file is closed.
    const int fd = std::exchange(reportFd, -1);
    const int closeFd = report == &out ? outFd : fd;
    const bool complete = *report && (closeFd < 0 || systemCalls().close(closeFd) == 0);
    if (!complete) {
      // Exit 1 would tell a script to try again, and so to change the league a second time.
      if (outcome.wrote)
        throw CliError(kExitReportLost,
                       line.args.operands.front() + ": " + kReportLostText + " (" + reportName + " cannot be written)");
      fileError("cannot write to " + reportName);
    }
    return outcome.status;
  } catch (const CliError& e) {
    // Messages quote names, paths and options, which may hold line breaks.
    err << "tavrolin-cli: " << screenText(e.what()) << '\n';
    return trouble(e.status());
  } catch (const FileError& e) {
    err << "tavrolin-cli: " << screenText(e.what()) << '\n';
    return trouble(kExitFile);
  } catch (const HistoryError& e) {
    err << "tavrolin-cli: " << screenText(e.what()) << '\n';
    return trouble(kExitFile);
  } catch (const UndoRefused& e) {
    err << "tavrolin-cli: " << screenText(e.what()) << '\n';
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    err << "tavrolin-cli: Insufficient memory to perform operation.\n";
    return trouble(kExitFile);
  } catch (const std::exception& e) {
    err << "tavrolin-cli: internal error: " << screenText(e.what()) << '\n';
    return trouble(kExitFile);
  }
}

}  // namespace tav::cli
