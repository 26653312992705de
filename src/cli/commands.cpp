/*
 * Builds the shared parts of command definitions: help notes joined from paragraphs, the format,
 * output and category options, and the options and notes that every writing command adds.
 * categoryChoice turns the parsed category into a status code, or into no code for "all".
 * writingOptions and writingNotes read the same Writing settings, so each option they add matches
 * the notes and exit status they describe.
 */
#include "cli/commands.h"

#include "playerfile/player_facts.h"

namespace tav::cli {
namespace {

constexpr const char* kWritingNote =
    "A file whose name begins with \"T\" (a team file) is refused and DEFPLYRS.LGE is written only\n"
    "with --yes; both rules also apply to the file that a link leads to.\n";
constexpr const char* kWritingExit =
    "Exit status: 0 success; 1 a file cannot be opened, read or written, the change history cannot be\n"
    "kept or trusted, or the league was shortened during the pass (records written before stay\n"
    "written); 2 bad usage or input, nothing written; 4 the league was changed but the report of it\n"
    "could not be written (do not run it again).\n";

}  // namespace

std::string notes(std::initializer_list<const char*> paragraphs) {
  std::string text;
  // A newline is put between paragraphs. Since each paragraph ends in its own newline, they come
  // out separated by a blank line.
  for (const char* p : paragraphs) text += (text.empty() ? "" : "\n") + std::string(p);
  return text;
}

OptionSpec formatOption(std::vector<std::string> formats) {
  // The first format is the default. It is copied before formats is moved into the result.
  const std::string first = formats.front();
  return {kFormat, std::move(formats), "what to write (" + first + " when not given)"};
}

OptionSpec outputOption() {
  return {kOutput,
          "write to the file OUT instead of standard output (\"-\"); never to a league: a name that ends in .lge, "
          "or a file that the command reads, is refused"};
}

OptionSpec categoryOption(bool all) {
  if (!all) return {kCategory, {"team", "free"}, "on a team or free agents (team when not given)"};
  return {kCategory, {"team", "free", "all"}, "on a team, free agents, or every player (team when not given)"};
}

std::optional<int> categoryChoice(const ParsedArgs& args) {
  const std::string category = args.choice(kCategory);
  // Only categoryOption(true) offers "all", so only commands built with it can get an empty
  // optional.
  if (category == "all") return std::nullopt;
  return category == "team" ? kOnTeam : kFreeAgent;
}

std::vector<OptionSpec> writingOptions(std::vector<OptionSpec> own, const Writing& writing) {
  // The options are appended after the command's own, in a fixed order: dry run, yes, no-history,
  // format (table or json) and output.
  if (writing.dryRun) own.push_back({kDryRun, "report what would change and write nothing"});
  own.push_back({kYes, "write DEFPLYRS.LGE"});
  if (writing.noHistory) own.push_back({kNoHistory, "write without recording the change in the league's history"});
  own.push_back(formatOption({"table", "json"}));
  own.push_back(outputOption());
  return own;
}

std::string writingNotes(std::initializer_list<const char*> own, const Writing& writing) {
  std::string text = notes(own);
  // Null entries are skipped. The history note appears only with noHistory, and a command's own
  // exit text replaces kWritingExit.
  for (const char* p : {kWritingNote, writing.noHistory ? kHistoryNote : nullptr,
                        writing.exitStatus ? writing.exitStatus : kWritingExit})
    if (p) text += "\n" + std::string(p);
  return text;
}

}  // namespace tav::cli
