#pragma once
// The command line: each command's operands and options as data, parsed with CLI11, which
// also writes each command's help. Values stay text; numbers are read afterwards by the
// integer rule of every field of the program, so that all refusals of a number read alike.

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tav::cli {

struct OptionSpec {
  std::string name;   // without "--"
  std::string value;  // what its value is called in help ("P", "table|json"); empty for a flag
  std::string help;
  bool required = false;
};

struct CommandSpec {
  std::string name;
  std::string summary;      // one line in the list of commands
  std::string description;  // what COMMAND --help says first
  std::vector<std::pair<std::string, std::string>> operands;  // name and help, in order
  std::vector<OptionSpec> options;
  std::string notes;  // the rest of COMMAND --help: names, rules, exit statuses
};

struct ProgramSpec {
  std::string description;  // what --help says first
  std::string notes;        // what it says after the list of commands
  std::string version;      // what --version prints
};

struct ParsedArgs {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> values;
  std::set<std::string, std::less<>> flags;

  bool flag(std::string_view name) const { return flags.count(name) != 0; }
  std::optional<std::string> value(std::string_view name) const;
  // The value of an option the command cannot do without.
  const std::string& required(std::string_view name) const;
};

struct CommandLine {
  const CommandSpec* command = nullptr;  // none for the program's own --help and --version
  ParsedArgs args;
  std::optional<std::string> print;  // help or version to print instead of running a command
};

// "help COMMAND" is "COMMAND --help". Refuses an unknown command or option, a missing or
// repeated one, a missing value and a wrong number of operands, suggesting the nearest name.
CommandLine parseCommandLine(std::span<const CommandSpec> commands, const ProgramSpec& program,
                             std::vector<std::string> args);

// An integer by the rule of every integer field of the program, within min..max; `where`
// begins the message ("option --record"), which names the range.
long long parseInteger(std::string_view text, long long min, long long max, std::string_view where);

// The --format option: one of `allowed`, the first when none is given.
std::string formatOption(const ParsedArgs& args, const std::vector<std::string_view>& allowed);
// A value that must be one of `allowed`; `fallback` when the option is not given.
std::string choiceOption(const ParsedArgs& args, std::string_view name, const std::vector<std::string_view>& allowed);

}  // namespace tav::cli
