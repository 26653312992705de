#pragma once
// The command line split into the command, its operands and its options. Options are
// "--name value" or "--name=value"; a value is taken as it stands even when it begins
// with "-", so that "--speed -5" works.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tav::cli {

struct CommandSyntax {
  std::string_view name;
  std::vector<std::string_view> operands;  // their names, for messages
  std::set<std::string, std::less<>> valueOptions;
  std::set<std::string, std::less<>> flags;
};

struct ParsedArgs {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> values;
  std::set<std::string, std::less<>> flags;
  bool help = false;

  bool flag(std::string_view name) const { return flags.count(name) != 0; }
  std::optional<std::string> value(std::string_view name) const;
  // The value of an option the command cannot do without.
  const std::string& required(std::string_view name) const;
};

// Refuses unknown and repeated options, a missing value and the wrong number of operands.
ParsedArgs parseArgs(const CommandSyntax& syntax, const std::vector<std::string>& args);

// An integer by the rule of every integer field of the program, within min..max.
long long parseInteger(std::string_view text, long long min, long long max, const std::string& what);

// The --format option: one of `allowed`, the first when none is given.
std::string formatOption(const ParsedArgs& args, const std::vector<std::string_view>& allowed);

}  // namespace tav::cli
