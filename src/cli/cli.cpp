#include "cli/cli.h"

#include <algorithm>
#include <functional>
#include <new>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "history/undo.h"
#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"

namespace tav::cli {
namespace {

struct Command {
  CommandSyntax syntax;
  std::string_view usage;
  std::string_view help;
  std::function<bool(const ParsedArgs&, std::ostream&)> run;  // true when it wrote to the league
};

const std::vector<Command>& commands() {
  static const std::vector<Command> table{
      {{"info", {"FILE"}, {"format"}, {}},
       "info   FILE [--format table|json]",
       "The league at a glance: records, trailing bytes, players per position, and what to know\n"
       "before editing (numbers that differ from the index, stray positions and statuses,\n"
       "ratings outside 20..99 by slot).\n",
       runInfo},
      {{"export", {"FILE"}, {"format"}, {}},
       "export FILE [--format csv|json]",
       "Every record to standard output: index, number, status, names, rankable, position code and\n"
       "name, and the twenty ratings (SLOT16..SLOT19 mean what the position's group says).\n",
       runExport},
      {{"import", {"FILE", "CSV"}, {}, {"dry-run", "yes", "no-history"}},
       "import FILE CSV [--dry-run] [--yes] [--no-history]",
       "Writes the ratings of a CSV shaped like the export back, held within 20..99, only where they\n"
       "differ. Any bad row refuses the whole CSV before anything is written.\n",
       runImport},
      {{"rank", {"FILE"}, {"position", "rating", "category", "format"}, {}},
       "rank   FILE --position P --rating R [--category team|free] [--format table|csv|json]",
       "The rankable players of position P and the category (team: status 0..2, free: 3..4; team\n"
       "when none is given), best first by rating R, labelled as the Player Ratings dialog labels\n"
       "them, with the median and the average. R is a slot 0..19 or a rating name of P.\n",
       runRank},
      {{"adjust", {"FILE"}, adjustValueOptions(), {"dry-run", "yes", "no-history"}},
       "adjust FILE --positions LIST [--AMOUNT=N ...] [--dry-run] [--yes] [--no-history] [--format table|json]",
       "Adds the amounts to every player of the listed positions and holds all twenty ratings of\n"
       "each within 20..99, as \"Make Changes\" does. LIST: positions separated by commas (an empty\n"
       "LIST edits no one). AMOUNT, each a signed integer (tackling -99..99), missing ones 0:\n"
       "  position-rating athletic fitness injury experience speed quickness hands fumble rushing\n"
       "  passing pass-block run-block tackling pass-rush fight-block pressure roll-right\n"
       "  read-coverage roll-left routes tough-yards snap man-cover zone-cover intercept kick-length\n"
       "  kick-hang-time kick-accuracy onside punt-distance punt-hang-time punt-accuracy punt-release\n",
       runAdjust},
      {{"diff", {"OLD", "NEW"}, {"format"}, {}},
       "diff   OLD NEW [--format table|csv|json]",
       "The rating changes between two copies of a league of the same length, the records whose\n"
       "other bytes differ, and whether the bytes after the last whole record differ.\n",
       runDiff},
      {{"set", {"FILE"}, {"record", "rating", "value"}, {"yes", "no-history"}},
       "set    FILE --record I --rating R --value N [--yes] [--no-history]",
       "Writes one rating of record I, held within 20..99. R is a slot 0..19 or a rating name as it\n"
       "applies to that record's position.\n",
       runSet},
      {{"history", {"FILE"}, {"change", "format"}, {}},
       "history FILE [--change ID] [--format table|json]",
       "The changes recorded for the league, newest first: id, time, source (desktop or cli), what\n"
       "was done, players and ratings changed, and whether a later undo reverted it. With --change,\n"
       "every rating of that change: record, name, position, rating, old and new value.\n",
       runHistory},
      {{"undo", {"FILE"}, {"change", "format"}, {"dry-run", "yes"}},
       "undo   FILE [--change ID] [--dry-run] [--yes] [--format table|json]",
       "Gives every rating of the latest change not yet undone (or of change ID) its old value back.\n"
       "A rating that holds its old value already needs nothing. If any holds neither its old nor\n"
       "its new value (something changed it since), nothing is written, those ratings are listed\n"
       "and the exit status is 3. The undo is itself recorded as a change: undoing it redoes.\n",
       runUndo},
  };
  return table;
}

constexpr std::string_view kCommonHelp =
    "\nP: a position name (QUARTERBACK), its check-box label (QB) or its code 0..16, any case.\n"
    "Writing commands refuse a file whose name begins with \"T\" (a team file) and write\n"
    "DEFPLYRS.LGE only with --yes; both rules also apply to the file that a link leads to.\n"
    "Each change is recorded in the league's history ($XDG_STATE_HOME/tavrolin) before it is\n"
    "written; when the history cannot be kept nothing is written, unless --no-history is given.\n"
    "Exit status: 0 success; 1 a file cannot be opened, read or written, the change history\n"
    "cannot be kept or trusted, or the league was shortened during a pass (records written\n"
    "before stay written); 2 bad usage or bad input; 3 an undo refused because a rating was\n"
    "changed since (nothing written); 4 the league was changed as asked but the report of it\n"
    "could not be written (do not run the command again).\n";

void printUsage(std::ostream& out) {
  out << "usage: tavrolin-cli COMMAND ...\n\n";
  for (const auto& c : commands()) out << "  tavrolin-cli " << c.usage << '\n';
  out << "  tavrolin-cli --help | --version, and COMMAND --help\n" << kCommonHelp;
}

}  // namespace

std::vector<CommandOptions> acceptedCommandLine() {
  std::vector<CommandOptions> accepted{{"", {"help", "version"}}};
  for (const auto& c : commands()) {
    CommandOptions& command = accepted.emplace_back(CommandOptions{std::string(c.syntax.name), {"help"}});
    command.options.insert(command.options.end(), c.syntax.valueOptions.begin(), c.syntax.valueOptions.end());
    command.options.insert(command.options.end(), c.syntax.flags.begin(), c.syntax.flags.end());
  }
  return accepted;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, int outFd) {
  try {
    bool wrote = false;
    std::string written;  // the league written, for the message when its report is lost
    if (args.empty()) usageError("no command given (try --help)");
    const std::string& name = args.front();
    if (name == "--help" || name == "-h" || name == "help") {
      printUsage(out);
    } else if (name == "--version") {
      out << "tavrolin-cli " << TAVROLIN_VERSION << '\n';
    } else {
      const auto c = std::find_if(commands().begin(), commands().end(),
                                  [&](const Command& command) { return command.syntax.name == name; });
      if (c == commands().end()) usageError("unknown command \"" + name + "\" (try --help)");
      const ParsedArgs parsed = parseArgs(c->syntax, {args.begin() + 1, args.end()});
      if (parsed.help) {
        out << "usage: tavrolin-cli " << c->usage << "\n\n" << c->help << kCommonHelp;
      } else {
        wrote = c->run(parsed, out);
        written = parsed.operands.front();
      }
    }
    out.flush();
    // Some file systems report a failed write only when the file is closed.
    const bool complete = out && (outFd < 0 || systemCalls().close(outFd) == 0);
    if (!complete) {
      // Exit 1 would tell a script to try again, and so to change the league a second time.
      if (wrote) throw CliError(kExitReportLost, written + ": " + kReportLostText + " (standard output cannot be written)");
      fileError("cannot write to standard output");
    }
    return kExitOk;
  } catch (const CliError& e) {
    // Messages quote names, paths and options, which may hold line breaks.
    err << "tavrolin-cli: " << screenText(e.what()) << '\n';
    return e.status();
  } catch (const FileError& e) {
    err << "tavrolin-cli: " << screenText(e.what()) << '\n';
    return kExitFile;
  } catch (const HistoryError& e) {
    err << "tavrolin-cli: " << screenText(e.what()) << '\n';
    return kExitFile;
  } catch (const UndoRefused& e) {
    err << "tavrolin-cli: " << screenText(e.what()) << '\n';
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    err << "tavrolin-cli: Insufficient memory to perform operation.\n";
    return kExitFile;
  } catch (const std::exception& e) {
    err << "tavrolin-cli: internal error: " << screenText(e.what()) << '\n';
    return kExitFile;
  }
}

}  // namespace tav::cli
