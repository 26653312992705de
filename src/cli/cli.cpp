#include "cli/cli.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "history/undo.h"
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
                                                 &historyCommand(), &undoCommand()};
  return table;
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
    usageError(optionLabel(kOutput) + ": " + path + (endsInLge(path) ? "" : " (leads to " + target + ")") +
               ": a report never goes into a league file (*.lge)");
  struct stat report{};
  if (::stat(path.c_str(), &report) == 0)
    for (const std::string& operand : operands) {
      struct stat read{};
      if (operand != "-" && ::stat(operand.c_str(), &read) == 0 && read.st_dev == report.st_dev && read.st_ino == report.st_ino)
        usageError(optionLabel(kOutput) + ": " + path + ": the command reads this file" +
                   (operand == path ? "" : " (as " + operand + ")"));
    }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) fileError(path + ": cannot open for writing: " + std::strerror(errno));
  return fd;
}

}  // namespace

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
  try {
    const CommandLine line = parseCommandLine(commandTable(), programSpec(), args);
    std::ostream* report = &out;
    std::string reportName = "standard output";
    Outcome outcome;
    if (line.print) {
      out << *line.print;
    } else {
      command = commands()[static_cast<std::size_t>(line.command - commandTable().data())];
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
