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

#include "cli/options.h"

namespace tav::cli {

// Whether a command can do without an option.
enum class Presence { Optional, Required };
inline constexpr Presence kRequired = Presence::Required;

struct OptionSpec {
  std::string name;   // without "--"
  std::string value;  // what its value is called in help ("P", "table|json"); empty for a flag
  std::string help;
  bool required = false;
  ValueKind kind = ValueKind::None;
  std::vector<std::string> choices;  // of a ValueKind::Choice, the first taken when none is given

  OptionSpec(Flag flag, std::string help);
  OptionSpec(Valued option, std::string help, Presence presence = Presence::Optional);
  OptionSpec(Valued option, std::vector<std::string> choices, std::string help);
};

struct OperandSpec {
  std::string name;
  std::string help;
  ValueKind kind;
};

struct CommandSpec {
  std::string name;
  std::string summary;      // one line in the list of commands
  std::string description;  // what COMMAND --help says first
  std::vector<OperandSpec> operands;  // in order
  std::vector<OptionSpec> options;
  std::string notes;  // the rest of COMMAND --help: names, rules, exit statuses
};

struct ProgramSpec {
  std::string description;  // what --help says first
  std::string notes;        // what it says after the list of commands
  std::string version;      // what --version prints
};

struct CommandLine;

// What one command was given. Options are asked for by their declared names (options.h); one
// that the command's table does not list throws std::logic_error.
class ParsedArgs {
 public:
  std::vector<std::string> operands;

  bool flag(Flag option) const;
  std::optional<std::string> value(const Valued& option) const;
  // The value of an option the command cannot do without.
  const std::string& required(const Valued& option) const;
  // One of the choices that the table lists for the option; the first when it is not given.
  std::string choice(const Valued& option) const;
  // Whether the command's table lists the option at all.
  bool accepts(Flag option) const;

 private:
  friend CommandLine parseCommandLine(std::span<const CommandSpec>, const ProgramSpec&, std::vector<std::string>);
  const OptionSpec& spec(std::string_view name) const;

  const CommandSpec* command_ = nullptr;
  std::map<std::string, std::string, std::less<>> values_;
  std::set<std::string, std::less<>> flags_;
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

// How a message names where a value stood: "option --record".
std::string optionLabel(const Valued& option);

// An integer by the rule of every integer field of the program, within min..max; `where`
// begins the message ("option --record"), which names the range.
long long parseInteger(std::string_view text, long long min, long long max, std::string_view where);

// A position or a rating of a player of `position` (nullopt: of every position) by any name
// the core takes for it (playerfile/player_facts.h, adjust/core/rating_lookup.h); refused as
// bad usage, after `where` ("option --position").
int resolvePosition(std::string_view text, std::string_view where);
int resolveRating(std::string_view text, std::optional<int> position, std::string_view where);

}  // namespace tav::cli
