#include "cli/cli.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <utility>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "history/undo.h"
#include "playerfile/change_writer.h"
#include "playerfile/open_rules.h"
#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"

namespace tav::cli {
namespace {

// In the order that help lists them.
const std::vector<const Command*>& commands() {
  static const std::vector<const Command*> table{&infoCommand(),   &showCommand(),   &rankCommand(),
                                                 &statsCommand(),  &adjustCommand(), &setCommand(),
                                                 &exportCommand(), &importCommand(), &diffCommand(),
                                                 &historyCommand(), &undoCommand(), &redoCommand()};
  return table;
}

ProgramSpec programSpec() {
  return {"tavrolin-cli: Tavrolin's edits of a league player file without a window, for scripts and\n"
          "spreadsheets. \"tavrolin-cli help COMMAND\" (or COMMAND --help) explains one command; \"--\" ends\n"
          "the options, so that an operand may begin with \"-\".",
          notes({kNamingNote,
                 kHistoryNote,
                 "Exit status: 0 success (diff: the same); 1 a file cannot be opened, read or written, or the\n"
                 "change history cannot be kept (diff: the leagues differ; show: no player found); 2 bad usage\n"
                 "or input (diff: any trouble); 3 an undo or redo refused because a rating was changed since;\n"
                 "4 the league was changed but the report of it could not be written.\n"}),
          std::string("tavrolin-cli ") + TAVROLIN_VERSION};
}

bool endsInLge(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".lge";
}

// The file of --output, refused when it is or leads to a league, is one of the command's
// files or a change history, or lies among the histories. It is emptied only once the file
// opened is known not to be one of them.
int openReport(const std::string& path, const std::vector<std::string>& operands) {
  const std::string target = finalPath(path);
  if (endsInLge(path) || endsInLge(target))
    usageError(optionLabel(kOutput) + ": " + path + (endsInLge(path) ? "" : " (leads to " + target + ")") +
               ": a report never goes into a league file (*.lge)");
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  if (isHistoryFolder(folder.empty() ? "." : folder))
    usageError(optionLabel(kOutput) + ": " + path + ": a report never goes among the change histories");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) fileError(path + ": cannot open for writing: " + std::strerror(errno));
  const auto refuse = [&](const std::string& why) {
    ::close(fd);
    usageError(optionLabel(kOutput) + ": " + path + ": " + why);
  };
  struct stat report{};
  if (::fstat(fd, &report) != 0) {
    const int err = errno;
    ::close(fd);
    fileError(path + ": cannot examine: " + std::strerror(err));
  }
  for (const std::string& operand : operands) {
    struct stat read{};
    if (operand != "-" && ::stat(operand.c_str(), &read) == 0 && read.st_dev == report.st_dev && read.st_ino == report.st_ino)
      refuse(std::string("the command reads this file") + (operand == path ? "" : " (as " + operand + ")"));
  }
  if (isHistoryFile(report)) refuse("it is a change history");
  if (S_ISREG(report.st_mode) && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    fileError(path + ": cannot open for writing: " + std::strerror(err));
  }
  return fd;
}

// Where tell() writes while a command runs.
std::ostream* toldTo = nullptr;

// A change stopped partway: how many of its records stay written, and how to take them back
// (`command` made the change; an undo's part is taken back by redo).
std::string stoppedText(const ChangeStopped& e, bool recorded, const std::string& command) {
  const std::size_t n = e.recordsWritten();
  if (n == 0) return e.what();
  return std::string(e.what()) + "; " + std::to_string(n) + (n == 1 ? " record was" : " records were") +
         " written before it" +
         (recorded ? ", which tavrolin-cli " + std::string(command == "undo" ? "redo" : "undo") + " takes back"
                   : " and stay so (no history was kept)");
}

// A command that may write the league must not be ended by SIGPIPE between the change and its
// report, so the signal is held back while it runs. One that arrived meanwhile is let through
// only when the command wrote nothing; otherwise it is dropped and the report's loss is told.
class HeldSigpipe {
 public:
  HeldSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~HeldSigpipe() {
    if (!sigismember(&before_, SIGPIPE)) {
      const timespec now{};
      while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  HeldSigpipe(const HeldSigpipe&) = delete;
  HeldSigpipe& operator=(const HeldSigpipe&) = delete;

  bool arrived() const {
    sigset_t pending;
    return ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  }
  // Ends the program as the signal would have; returns only where SIGPIPE is ignored.
  void letThrough() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t pipe_{};
  sigset_t before_{};
};

bool mayWriteLeague(const ParsedArgs& args) {
  return args.accepts(kYes) && !(args.accepts(kDryRun) && args.flag(kDryRun));
}

}  // namespace

void tell(const std::string& line) {
  if (toldTo && !line.empty()) *toldTo << "tavrolin-cli: " << screenText(line) << '\n';
}

std::span<const CommandSpec> commandTable() {
  static const std::vector<CommandSpec> specs = [] {
    std::vector<CommandSpec> out;
    for (const Command* c : commands()) out.push_back(c->spec);
    return out;
  }();
  return specs;
}

std::vector<CommandOptions> acceptedCommandLine() {
  std::vector<CommandOptions> accepted{{"", {"help", "version"}}};
  for (const CommandSpec& c : commandTable()) {
    CommandOptions& command = accepted.emplace_back(CommandOptions{c.name, {"help"}});
    for (const OptionSpec& o : c.options) command.options.push_back(o.name);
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
  struct Telling {
    explicit Telling(std::ostream& err) { toldTo = &err; }
    ~Telling() { toldTo = nullptr; }
  } telling(err);
  bool recorded = true;  // a change is recorded in the history unless told otherwise
  try {
    const CommandLine line = parseCommandLine(commandTable(), programSpec(), args);
    recorded = !(line.args.accepts(kNoHistory) && line.args.flag(kNoHistory));
    std::optional<HeldSigpipe> heldSigpipe;
    std::ostream* report = &out;
    std::string reportName = "standard output";
    Outcome outcome;
    if (line.print) {
      out << *line.print;
    } else {
      command = commands()[static_cast<std::size_t>(line.command - commandTable().data())];
      if (mayWriteLeague(line.args)) heldSigpipe.emplace();
      if (const auto output = line.args.value(kOutput); output && *output != "-") {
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
    bool complete = static_cast<bool>(*report);
    if (complete) {
      const int fd = report == &out ? outFd : std::exchange(reportFd, -1);
      complete = fd < 0 || systemCalls().close(fd) == 0;
    }
    if (!complete) {
      // Exit 1 would tell a script to try again, and so to change the league a second time.
      if (outcome.wrote)
        throw CliError(kExitReportLost,
                       line.args.operands.front() + ": " + kReportLostText + " (" + reportName + " cannot be written)");
      if (heldSigpipe && heldSigpipe->arrived()) heldSigpipe->letThrough();
      fileError("cannot write to " + reportName);
    }
    if (!outcome.message.empty()) err << "tavrolin-cli: " << screenText(outcome.message) << '\n';
    return outcome.status;
  } catch (const CliError& e) {
    // Messages quote names, paths and options, which may hold line breaks.
    err << "tavrolin-cli: " << screenText(e.what()) << '\n';
    return trouble(e.status());
  } catch (const ChangeStopped& e) {
    err << "tavrolin-cli: " << screenText(stoppedText(e, recorded, command ? command->spec.name : "")) << '\n';
    return trouble(kExitFile);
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
