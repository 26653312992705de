/*
 * Builds a CLI11 parser from a table of command specs, parses one command line, and rewords every
 * CLI11 refusal as a usage error of its own. The HelpFormatter writes each help page from the same
 * table. parseCommandLine first checks the command word itself, then binds each command's operands
 * and options, rewrites "--name=" and reverses the arguments for CLI11, and finally refuses
 * leftovers and copies flags and values into ParsedArgs. The accessors of ParsedArgs check every
 * option asked for against the chosen command's table, and the parse and resolve helpers turn a
 * refused number or name into a usage error.
 */
#include "cli/args.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "adjust/core/rating_lookup.h"
#include "cli/cli_error.h"
#include "common/integer_field.h"
#include "common/name_match.h"
#include "playerfile/player_facts.h"

namespace tav::cli {
namespace {

constexpr const char* kProgram = "tavrolin-cli";

// Usage first, then what the command does, its operands and options, and its notes. The list
// of commands gives each command's summary; its own help the whole description.
class HelpFormatter : public CLI::Formatter {
 public:
  // The span is kept, not copied, so the command table must outlive the formatter, which the app
  // in parseCommandLine owns.
  explicit HelpFormatter(std::span<const CommandSpec> commands) : commands_(commands) {
    column_width(kColumn);
    // CLI11's positionals are what help calls operands.
    label("Positionals", "Operands");
  }

  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
    std::ostringstream out;
    out << make_usage(app, name) << '\n' << make_description(app) << make_positionals(app) << make_groups(app, mode)
        << make_subcommands(app, mode);
    const std::string footer = make_footer(app);
    // A blank line comes before the notes only when there are notes.
    if (!footer.empty()) out << '\n' << footer;
    return out.str();
  }

  std::string make_description(const CLI::App* app) const override {
    // Only a subcommand, one with a parent, takes its description from the table: "show --help"
    // opens with the spec's whole description, while the list of commands shows the summary given
    // to add_subcommand.
    for (const CommandSpec& c : commands_)
      if (app->get_parent() != nullptr && c.name == app->get_name()) return c.description + "\n";
    return app->get_description() + "\n";
  }

  std::string make_usage(const CLI::App* app, std::string name) const override {
    if (app->get_parent() == nullptr) return std::string("usage: ") + kProgram + " COMMAND ...\n";
    std::vector<std::string> usage{"usage: " + name};
    // Words of the usage line: an operand by its bare name, a valued option as "--name P",
    // bracketed unless required, and a flag by its name alone; the help flag is left out.
    for (const CLI::Option* opt : app->get_options()) {
      if (opt == app->get_help_ptr()) continue;
      if (opt->get_positional()) {
        usage.push_back(opt->get_name());
      } else {
        const std::string text = opt->get_name() + (opt->get_type_name().empty() ? "" : " " + opt->get_type_name());
        usage.push_back(opt->get_required() ? text : "[" + text + "]");
      }
    }
    // Lines after the first are indented eight blanks, under the command's name.
    return wrapped(usage, 8) + "\n";
  }

  std::string make_option_opts(const CLI::Option* opt) const override {
    // A flag has an empty type name, so nothing follows it; a valued option shows its placeholder.
    return opt->get_type_name().empty() ? "" : " " + opt->get_type_name();
  }

  // The description is split into words and re-flowed to fit the kWidth - kColumn = 70 columns
  // right of the option column.
  std::string make_option_desc(const CLI::Option* opt) const override {
    std::vector<std::string> words;
    std::istringstream in(opt->get_description());
    for (std::string word; in >> word;) words.push_back(word);
    return wrapped(words, 0, kColumn);
  }

  std::string make_subcommand(const CLI::App* sub) const override {
    std::ostringstream out;
    // Each command is listed as its name padded to 11 columns, then its summary.
    CLI::detail::format_help(out, sub->get_name(), sub->get_description(), 11);
    return out.str();
  }

 private:
  static constexpr std::size_t kColumn = 30;
  static constexpr std::size_t kWidth = 100;

  // The words joined by blanks into lines, those after the first indented by `indent`, the
  // whole kept within kWidth columns when it starts `at` columns in.
  static std::string wrapped(const std::vector<std::string>& words, std::size_t indent, std::size_t at = 0) {
    std::string out, line;
    for (const std::string& word : words) {
      // The first line has kWidth - at columns; later ones kWidth - max(at, indent). With at 0 and
      // indent 8, the first line holds 100 columns and each later one 92 after its eight blanks.
      const std::size_t room = kWidth - (out.empty() ? at : std::max(at, indent));
      // A line breaks only when it already holds a word, so a word wider than the room stands
      // alone, unbroken.
      if (!line.empty() && line.size() + 1 + word.size() > room) {
        out += (out.empty() ? "" : "\n" + std::string(at ? 0 : indent, ' ')) + line;
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    return out + (out.empty() ? "" : "\n" + std::string(at ? 0 : indent, ' ')) + line;
  }

  std::span<const CommandSpec> commands_;
};

// "--record=5" gives "--record"; an argument without "=" is returned whole.
std::string optionName(const std::string& arg) { return arg.substr(0, arg.find('=')); }

[[noreturn]] void unknownOption(const std::string& command, const std::string& arg, const std::vector<std::string>& known) {
  const std::string name = optionName(arg);
  std::string hint = " (try " + std::string(kProgram) + " help " + command + ")";
  // A nearest known name is the best hint. Failing that, an argument with a single dash, such as
  // "-5", is likelier a misplaced operand than an option.
  if (const auto nearest = nearestName(name, known)) hint = " (did you mean " + *nearest + "?)";
  else if (name.compare(0, 2, "--") != 0) hint = ": an operand that begins with \"-\" goes after \"--\"";
  usageError(command + ": unknown option " + name + hint);
}

// CLI11's words for a value that is missing or not allowed, in ours.
[[noreturn]] void argumentMismatch(const std::string& command, const std::string& what) {
  // The CLI11 message is matched by its wording. disable_flag_override makes "--flag=x" such a
  // mismatch, and the text before the first blank is taken as the option's name.
  if (what.find("flag override") != std::string::npos)
    usageError(command + ": option --" + what.substr(0, what.find(' ')) + " takes no value");
  if (what.find("missing") != std::string::npos) usageError(command + ": option " + what.substr(0, what.find(':')) + " needs a value");
  usageError(command + ": " + what);
}

// A command as CLI11 parses it, and where it puts what it finds.
struct Bound {
  CLI::App* app;
  const CommandSpec* spec;
  // CLI11 writes each operand into its element, so this vector is sized before binding and never
  // resized.
  std::vector<std::string> operands;
  std::vector<std::pair<std::string, CLI::Option*>> options;
};

// What CLI11 left over: an unknown option or an operand too many.
void refuseExtras(const Bound& b) {
  std::vector<std::string> optionNames;
  for (const auto& [name, opt] : b.options) optionNames.push_back("--" + name);
  const auto extras = b.app->remaining();
  // Only arguments before "--" can be options. A lone "-" is an operand, and unknown options are
  // reported before surplus operands.
  const auto end = std::find(extras.begin(), extras.end(), "--");  // after it, operands only
  for (auto it = extras.begin(); it != end; ++it)
    if (it->size() > 1 && (*it)[0] == '-') unknownOption(b.spec->name, *it, optionNames);
  for (const std::string& extra : extras)
    if (extra != "--") usageError(b.spec->name + ": unexpected argument \"" + extra + "\"");
}

std::string joinedChoices(const std::vector<std::string>& choices) {
  std::string list;
  // {"table", "json"} gives "table|json"; no choices give "".
  for (const auto& c : choices) list += (list.empty() ? "" : "|") + c;
  return list;
}

}  // namespace

// An empty value marks the spec as a flag when parseCommandLine binds it.
OptionSpec::OptionSpec(Flag flag, std::string help) : name(flag.name), help(std::move(help)) {}

OptionSpec::OptionSpec(Valued option, std::string help, Presence presence)
    : name(option.name),
      value(option.placeholder),
      help(std::move(help)),
      required(presence == Presence::Required),
      kind(option.kind) {}

// The joined choices serve as the placeholder in help. The option is never required, since
// choice() falls back to the first.
OptionSpec::OptionSpec(Valued option, std::vector<std::string> choices, std::string help)
    : name(option.name),
      value(joinedChoices(choices)),
      help(std::move(help)),
      kind(option.kind),
      choices(std::move(choices)) {}

const OptionSpec& ParsedArgs::spec(std::string_view name) const {
  if (command_)
    for (const OptionSpec& o : command_->options)
      if (o.name == name) return o;
  // An unlisted option is a mistake in the program, not in its usage, hence logic_error rather
  // than usageError.
  throw std::logic_error("option --" + std::string(name) + " is not one of " +
                         (command_ ? command_->name : std::string("the program")) + "'s");
}

bool ParsedArgs::accepts(Flag option) const {
  // Unlike flag(), this never throws, so shared code can ask about an option that only some
  // commands list.
  if (command_)
    for (const OptionSpec& o : command_->options)
      if (o.name == option.name) return true;
  return false;
}

bool ParsedArgs::flag(Flag option) const {
  // Called only for its check, which throws for an option the command does not list.
  spec(option.name);
  return flags_.count(option.name) != 0;
}

std::optional<std::string> ParsedArgs::value(const Valued& option) const {
  spec(option.name);
  auto it = values_.find(option.name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

const std::string& ParsedArgs::required(const Valued& option) const {
  spec(option.name);
  auto it = values_.find(option.name);
  // Refused here as bad usage as well, though the option was also bound as required.
  if (it == values_.end()) usageError(optionLabel(option) + " is required");
  return it->second;
}

std::string ParsedArgs::choice(const Valued& option) const {
  const std::vector<std::string>& allowed = spec(option.name).choices;
  const auto given = value(option);
  if (!given) return allowed.front();
  for (const auto& a : allowed)
    if (*given == a) return *given;
  // Given "csv" where the table lists table and json, the message ends "\"csv\" is not one of
  // table|json".
  usageError(optionLabel(option) + ": \"" + *given + "\" is not one of " + joinedChoices(allowed));
}

CommandLine parseCommandLine(std::span<const CommandSpec> commands, const ProgramSpec& program,
                             std::vector<std::string> args) {
  if (args.empty()) usageError(std::string("no command given (try ") + kProgram + " --help)");
  // "help show extra" becomes "show --help"; a bare "help" becomes "--help", the program's own
  // help.
  if (args[0] == "help") {
    args.erase(args.begin());
    if (!args.empty()) args.resize(1);
    args.push_back("--help");
  }
  std::vector<std::string> commandNames;
  for (const auto& c : commands) commandNames.push_back(c.name);
  const bool known = std::find(commandNames.begin(), commandNames.end(), args[0]) != commandNames.end();
  // The command word is checked before CLI11, so an unknown one gets a nearest-name hint. The
  // program's help and version flags pass through.
  if (!known && args[0] != "--help" && args[0] != "-h" && args[0] != "--version" && args[0] != "-V") {
    if (args[0].size() > 1 && args[0][0] == '-') usageError("unknown option " + optionName(args[0]) + " (try " + kProgram + " --help)");
    const auto nearest = nearestName(args[0], commandNames);
    usageError("unknown command \"" + args[0] + "\"" + (nearest ? " (did you mean " + *nearest + "?)" : "") + " (try " +
               kProgram + " --help)");
  }

  CLI::App app(program.description, kProgram);
  app.formatter(std::make_shared<HelpFormatter>(commands));
  app.set_help_flag("-h,--help", "this help");
  app.set_version_flag("-V,--version", program.version, "the program's version");
  // Zero subcommands are allowed so that --help and --version parse alone; a line with no command
  // is refused after parsing.
  app.require_subcommand(0, 1);
  app.footer(program.notes);

  // Sized once, so no Bound moves after CLI11 holds references into its operands.
  std::vector<Bound> bound(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const CommandSpec& spec = commands[i];
    Bound& b = bound[i];
    b.spec = &spec;
    b.operands.resize(spec.operands.size());
    b.app = app.add_subcommand(spec.name, spec.summary);
    b.app->group("Commands");
    b.app->set_help_flag("-h,--help", "this help");
    b.app->footer(spec.notes);
    b.app->allow_extras();  // refused below, in words of our own
    for (std::size_t k = 0; k < spec.operands.size(); ++k)
      b.app->add_option(spec.operands[k].name, b.operands[k], spec.operands[k].help)->required()->type_name("");
    for (const OptionSpec& o : spec.options) {
      // TakeAll with one value per occurrence keeps every repetition, so a repeated option is
      // refused below instead of the last one silently winning.
      CLI::Option* opt = o.value.empty() ? b.app->add_flag("--" + o.name, o.help)->disable_flag_override()
                                         : b.app->add_option("--" + o.name, o.help)
                                               ->type_name(o.value)
                                               ->expected(1)
                                               ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
      if (o.required) opt->required();
      b.options.emplace_back(o.name, opt);
    }
  }

  // CLI11 takes "--name=" as "--name" followed by the next argument; here it gives the empty value.
  std::vector<std::string> split;
  for (auto it = args.begin(); it != args.end(); ++it) {
    // From "--" on, arguments are copied untouched.
    if (*it == "--") {
      split.insert(split.end(), it, args.end());
      break;
    }
    // "--out=" becomes "--out" and "". "--out=a=" is left whole, since its first "=" is not its
    // last character.
    if (it->size() > 3 && it->compare(0, 2, "--") == 0 && it->back() == '=' && it->find('=') == it->size() - 1) {
      split.push_back(it->substr(0, it->size() - 1));
      split.push_back("");
    } else {
      split.push_back(*it);
    }
  }
  std::reverse(split.begin(), split.end());  // CLI11 takes the arguments last first

  CommandLine line;
  // The command CLI11 entered, or null, so that a refusal can name it.
  const auto chosen = [&]() -> Bound* {
    for (Bound& b : bound)
      if (b.app->parsed()) return &b;
    return nullptr;
  };
  try {
    app.parse(split);
  } catch (const CLI::CallForHelp&) {
    // Help and version are returned for printing, with no command chosen.
    line.print = app.help();
    return line;
  } catch (const CLI::CallForVersion& e) {
    line.print = std::string(e.what()) + "\n";
    return line;
  } catch (const CLI::RequiredError& e) {
    const Bound* b = chosen();
    const std::string command = b ? b->spec->name : kProgram;
    // Leftover arguments are refused first, so an unknown option gets its own message rather than
    // a missing operand.
    if (b) refuseExtras(*b);  // an operand that looks like an option is the likelier slip
    const std::string what = e.what();
    if (what.compare(0, 2, "--") == 0) usageError(command + ": option " + what);
    // The first word of CLI11's message names the missing operand.
    usageError(command + " needs " + what.substr(0, what.find(' ')));
  } catch (const CLI::ArgumentMismatch& e) {
    const Bound* b = chosen();
    argumentMismatch(b ? b->spec->name : kProgram, e.what());
  } catch (const CLI::ExtrasError& e) {
    // Operands after "--" that the command has no room for.
    const Bound* b = chosen();
    const std::string what = e.what();
    // The stray argument is whatever follows the first ": " in CLI11's message.
    usageError((b ? b->spec->name + ": " : std::string()) + "unexpected argument \"" + what.substr(what.find(": ") + 2) + "\"");
  } catch (const CLI::ParseError& e) {
    usageError(e.what());
  }

  Bound* b = chosen();
  if (!b) usageError(std::string("no command given (try ") + kProgram + " --help)");
  line.command = b->spec;
  refuseExtras(*b);
  line.args.command_ = b->spec;
  line.args.operands = b->operands;
  for (const auto& [name, opt] : b->options) {
    if (opt->count() == 0) continue;
    // A flag has an empty type name, so it is recorded by presence alone.
    if (opt->get_type_name().empty()) {
      line.args.flags_.insert(name);
    } else {
      // A valued option may be given once only; a second occurrence is bad usage.
      if (opt->count() > 1) usageError(b->spec->name + ": option --" + name + " is given twice");
      line.args.values_[name] = opt->results().front();
    }
  }
  return line;
}

std::string optionLabel(const Valued& option) { return "option --" + std::string(option.name); }

long long parseInteger(std::string_view text, long long min, long long max, std::string_view where) {
  const auto value = parseIntegerField(text, min, max);
  // The message quotes the text and names the range, e.g. "option --record: \"x\": " followed by
  // the range text.
  if (!value)
    usageError(std::string(where) + ": \"" + std::string(text) + "\": " +
               integerRangeMessage(min, max));
  return *value;
}

int resolvePosition(std::string_view text, std::string_view where) {
  const NameLookup position = lookUpPosition(text);
  // The lookup's own refusal text follows `where`.
  if (!position) usageError(std::string(where) + ": " + position.refusal);
  return *position;
}

int resolveRating(std::string_view text, std::optional<int> position, std::string_view where) {
  const NameLookup slot = lookUpRating(text, position);
  if (!slot) usageError(std::string(where) + ": " + slot.refusal);
  return *slot;
}

}  // namespace tav::cli
