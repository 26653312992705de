#include "cli/args.h"

#include "common/integer_field.h"
#include "cli/cli_error.h"

namespace tav::cli {

std::optional<std::string> ParsedArgs::value(std::string_view name) const {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

const std::string& ParsedArgs::required(std::string_view name) const {
  auto it = values.find(name);
  if (it == values.end()) usageError("option --" + std::string(name) + " is required");
  return it->second;
}

ParsedArgs parseArgs(const CommandSyntax& syntax, const std::vector<std::string>& args) {
  ParsedArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "--") {
      if (!arg.empty() && arg[0] == '-' && arg != "-") usageError("unknown option " + arg);
      parsed.operands.push_back(arg);
      continue;
    }
    const auto eq = arg.find('=');
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    if (syntax.valueOptions.count(name)) {
      if (parsed.values.count(name)) usageError("option --" + name + " is given twice");
      if (eq != std::string::npos) {
        parsed.values[name] = arg.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        parsed.values[name] = args[++i];
      } else {
        usageError("option --" + name + " needs a value");
      }
    } else if (syntax.flags.count(name)) {
      if (eq != std::string::npos) usageError("option --" + name + " takes no value");
      parsed.flags.insert(name);
    } else {
      usageError("unknown option --" + name);
    }
  }
  if (!parsed.help && parsed.operands.size() != syntax.operands.size()) {
    if (parsed.operands.size() < syntax.operands.size())
      usageError(std::string(syntax.name) + " needs " + std::string(syntax.operands[parsed.operands.size()]));
    usageError("unexpected argument " + parsed.operands[syntax.operands.size()]);
  }
  return parsed;
}

long long parseInteger(std::string_view text, long long min, long long max, const std::string& what) {
  const auto value = parseIntegerField(text, min, max);
  if (!value)
    usageError(what + ": \"" + std::string(text) + "\" is not an integer " + std::to_string(min) + ".." +
               std::to_string(max));
  return *value;
}

std::string formatOption(const ParsedArgs& args, const std::vector<std::string_view>& allowed) {
  auto given = args.value("format");
  if (!given) return std::string(allowed.front());
  for (auto a : allowed)
    if (*given == a) return *given;
  std::string list;
  for (auto a : allowed) list += (list.empty() ? "" : "|") + std::string(a);
  usageError("option --format: \"" + *given + "\" is not one of " + list);
}

}  // namespace tav::cli
