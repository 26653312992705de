// Writes the bash, zsh and fish completions of tavrolin-cli and tavrolin-sample-league at
// build time, from the tables that the programs parse their command lines by: tavrolin-cli's
// command table and the options that tavrolin-sample-league declares, with the position and
// rating names of the core. Nothing of a command line is written down twice.
//   tavrolin-make-completions DIR   writes DIR/bash/NAME, DIR/zsh/_NAME and DIR/fish/NAME.fish

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "playerfile/player_facts.h"
#include "sample/sample_options.h"

namespace {

using tav::cli::ValueKind;

// ---- what a program takes ------------------------------------------------------------------

struct Option {
  // The long name identifies the option everywhere: it goes into the bash option lists, the bash
  // case patterns as "--name", the zsh specs and fish's -l.
  std::string name;        // without "--"
  std::string shortName;   // without "-"; empty for none
  std::string help;
  // None marks a flag that takes no value. valued() and each shell generator branch on this kind,
  // and every other kind makes the word after the option its value.
  ValueKind kind = ValueKind::None;
  // Read only when kind is Choice; the three shells offer exactly these words as the option's
  // value.
  std::vector<std::string> choices{};
};

// Brace-initialised with two values, as the loops below do, commandName stays false. Only the help
// command's operand sets it.
struct Operand {
  std::string name;
  ValueKind kind;
  bool commandName = false;  // help COMMAND
};

// One command with its operands in order and its options; a program without commands is held as a
// single Command whose name is empty.
struct Command {
  std::string name;  // empty for a program without commands
  std::string help;
  std::vector<Operand> operands;
  std::vector<Option> options;

  // Long forms only, with their dashes, e.g. {"--output"} for a command whose --output takes a
  // value. The bash and fish scripts use this list to skip an option's value word when counting
  // operands.
  std::vector<std::string> valued() const {
    std::vector<std::string> names;
    for (const Option& o : options)
      if (o.kind != ValueKind::None) names.push_back("--" + o.name);
    return names;
  }
};

// Everything one completion script is generated from; function prefixes every shell function the
// scripts define, so the two programs' scripts can be loaded side by side.
struct Program {
  std::string name;
  std::string function;         // the prefix of its shell functions
  std::vector<Option> options;  // before the command
  std::vector<Command> commands;

  // Requires commands to be non-empty. A program is taken to have commands unless its first
  // command has an empty name, which is how sampleProgram builds it.
  bool hasCommands() const { return !commands.front().name.empty(); }
  // Looks only at command options, not operands or the options before the command. The generators
  // use it to decide which helper functions a script gets.
  bool uses(ValueKind kind) const {
    for (const Command& c : commands)
      for (const Option& o : c.options)
        if (o.kind == kind) return true;
    return false;
  }
};

// What help says of an option, without its asides: a completion shows one short line.
std::string shortHelp(std::string help) {
  // Removes each " (...)" aside, searching again from where the last one was cut, then keeps only
  // the text before the first "; ". Example: "the positions (labels or codes); default all" gives
  // "the positions". With no closing parenthesis, find returns npos, npos + 1 wraps to 0, and the
  // erase drops the rest of the text.
  for (auto open = help.find(" ("); open != std::string::npos; open = help.find(" (", open))
    help.erase(open, help.find(')', open) + 1 - open);
  // substr with npos keeps the whole text when there is no "; ".
  return help.substr(0, help.find("; "));
}

Program cliProgram() {
  // The two global options have short names, which the bash and fish generators rely on when they
  // write "-" + shortName. Neither takes a value, so bash need not skip any word while looking for
  // the command.
  Program p{"tavrolin-cli", "_tavrolin_cli", {{"help", "h", "list the commands and end"}, {"version", "V", "print the version and end"}}, {}};
  // Command options carry no short name here, so only the globals have one-letter forms.
  for (const tav::cli::CommandSpec& spec : tav::cli::commandTable()) {
    Command c{spec.name, spec.summary, {}, {}};
    for (const auto& o : spec.operands) c.operands.push_back({o.name, o.kind});
    for (const auto& o : spec.options) c.options.push_back({o.name, "", shortHelp(o.help), o.kind, o.choices});
    // Every table command also gets --help. The help command added below does not, since it is
    // pushed after this loop.
    c.options.push_back({"help", "", "explain the command"});
    p.commands.push_back(std::move(c));
  }
  // The one operand with commandName set, so each shell offers the command names for help's
  // argument.
  p.commands.push_back({"help", "explain one command", {{"COMMAND", ValueKind::Text, true}}, {}});
  return p;
}

// tavrolin-sample-league's options as it declares them; its one operand is the league it writes.
Program sampleProgram() {
  // The options are declared by the same function the program itself calls, so the completions
  // follow any change to it.
  CLI::App app;
  tav::sample::SampleOptions values;
  tav::sample::declareSampleOptions(app, values);
  Command c;
  // get_options also returns positional arguments; those become League operands in their
  // declaration order.
  for (const CLI::Option* o : app.get_options()) {
    if (o->get_positional()) {
      c.operands.push_back({o->get_name(), ValueKind::League});
      continue;
    }
    // CLI11 keeps short and long names apart. The first of each is used, and a long name is taken
    // to exist for every non-positional option.
    const std::string shortName = o->get_snames().empty() ? "" : o->get_snames().front();
    // An option expecting at most zero items is a flag; every other option is completed as a
    // Number, which offers nothing.
    c.options.push_back({o->get_lnames().front(), shortName, shortHelp(o->get_description()),
                         o->get_items_expected_max() == 0 ? ValueKind::None : ValueKind::Number});
  }
  // No global options and one unnamed command, so hasCommands() is false and the scripts skip
  // command detection.
  return {"tavrolin-sample-league", "_tavrolin_sample_league", {}, {c}};
}

// ---- the names of positions and ratings -----------------------------------------------------

void addOnce(std::vector<std::string>& words, const std::string& word) {
  // A linear search keeps the words in order of first appearance, so a label that equals its
  // position's name is offered once.
  if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
}

// Every name a position is typed as: label and name.
std::vector<std::string> positionWords() {
  std::vector<std::string> words;
  for (int code = 0; code < tav::kPositionCount; ++code)
    for (auto name : {tav::positionInfo(code).checkLabel, tav::positionInfo(code).name}) addOnce(words, std::string(name));
  return words;
}

// What --positions offers: all, and each label as a list is usually typed.
std::vector<std::string> positionListWords() {
  // "all" leads; the labels are lower-cased because the shells match in any case anyway.
  std::vector<std::string> words{"all"};
  for (int code = 0; code < tav::kPositionCount; ++code) {
    std::string label(tav::positionInfo(code).checkLabel);
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    addOnce(words, label);
  }
  return words;
}

struct GroupRatings {
  tav::PositionGroup group;
  std::vector<std::string> positions;  // the group's positions by every name, folded as the tool folds them
  std::vector<std::string> ratings;
};

// Each group of positions, in the order of its first position, with the ratings it has.
std::vector<GroupRatings> ratingsByGroup() {
  // Groups are found by a linear search, so they appear in the order of each group's first
  // position code.
  std::vector<GroupRatings> groups;
  for (int code = 0; code < tav::kPositionCount; ++code) {
    const auto& info = tav::positionInfo(code);
    auto g = std::find_if(groups.begin(), groups.end(), [&](const GroupRatings& g) { return g.group == info.group; });
    if (g == groups.end()) {
      // The ratings are filled in only when a group is first seen, from the group's offered slots;
      // later positions of the same group add names only.
      g = groups.insert(groups.end(), {info.group, {}, {}});
      for (int slot = 0; slot < tav::offeredSlotCount(info.group); ++slot)
        g->ratings.emplace_back(tav::ratingSlotName(info.group, slot));
    }
    // The code is added as text too, so "--position 3" finds its group's ratings as well as the
    // label or the name.
    for (const std::string& name : {tav::foldName(info.checkLabel), tav::foldName(info.name), std::to_string(code)})
      addOnce(g->positions, name);
  }
  return groups;
}

// The union of every group's ratings, first-seen order kept; the scripts offer it when no
// --position is typed or it matches no group.
std::vector<std::string> everyRating() {
  std::vector<std::string> words;
  for (const auto& g : ratingsByGroup())
    for (const auto& r : g.ratings) addOnce(words, r);
  return words;
}

// ---- quoting --------------------------------------------------------------------------------

// In single quotes for bash, zsh and fish alike: a quote closes, is escaped and opens again;
// fish reads the escaped quote the same way.
std::string shellQuoted(std::string_view text) {
  // Example: O'BRIEN becomes 'O'\''BRIEN'.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The separator goes only between words; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& words, const std::string& between = " ") {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : between) + w;
  return out;
}

std::vector<std::string> shellQuotedAll(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(shellQuoted(w));
  return out;
}

// Used for the command word and for help's COMMAND operand; it includes "help" itself because
// cliProgram adds it last.
std::vector<std::string> commandNames(const Program& p) {
  std::vector<std::string> names;
  for (const Command& c : p.commands) names.push_back(c.name);
  return names;
}

// ---- bash -----------------------------------------------------------------------------------

std::string bashValueAction(const Program& p, const Option& o) {
  // The returned snippet is both the body of a case arm and the key that groups options in bash(),
  // so options whose snippets match share one arm.
  switch (o.kind) {
    case ValueKind::Choice: return "COMPREPLY=($(compgen -W " + shellQuoted(joined(o.choices)) + " -- \"$cur\"))";
    case ValueKind::Position: return p.function + "_names \"$cur\" \"\" \"${" + p.function + "_positions[@]}\"";
    case ValueKind::PositionList: return p.function + "_position_list";
    case ValueKind::Rating: return p.function + "_rating";
    case ValueKind::League: return "_filedir lge";
    case ValueKind::Csv: return "_filedir csv";
    case ValueKind::File: return "_filedir";
    // ":" keeps the case arm non-empty while leaving COMPREPLY untouched.
    default: return ":";  // a number or a text: nothing to offer
  }
}

// What an operand is, as the completion function tells operands apart.
std::string bashOperandKind(const Operand& o) {
  // These strings become elements of the script's operands array and must match the arm names
  // written in bash(); "-" matches no arm, so nothing is offered.
  if (o.commandName) return "command";
  switch (o.kind) {
    case ValueKind::League: return "league";
    case ValueKind::Csv: return "csv";
    case ValueKind::File: return "file";
    default: return "-";  // nothing to offer
  }
}

// Always writes the positions array and the _names matcher; the list and rating helpers follow
// only where some option needs them.
void writeBashNameHelpers(std::ostream& out, const Program& p) {
  const std::string f = p.function;
  // The generated _names drops backslashes and one leading quote from what is typed, so a
  // half-quoted word still matches. It compares both sides lower-cased and escapes each offer with
  // printf %q.
  out << f << "_positions=(" << joined(shellQuotedAll(positionWords())) << ")\n\n"
      << "# Offers those of the names given that begin with $typed, in any case, each quoted for the\n"
      << "# shell (\"STRONG SAFETY\" holds a blank); $prefix is kept in front of each.\n"
      << f << "_names() {\n"
      << "    local typed=${1//\\\\/} prefix=$2 name\n"
      << "    shift 2\n"
      << "    typed=${typed#[\\\"\\']}\n"
      << "    for name in \"$@\"; do\n"
      << "        [[ ${name,,} == \"${typed,,}\"* ]] && COMPREPLY+=(\"$prefix$(printf '%q' \"$name\")\")\n"
      << "    done\n"
      << "}\n\n";
  // In the generated helper, for cur "x,y" the prefix is "x," and only "y" is matched. nospace
  // lets another comma follow without a blank.
  if (p.uses(ValueKind::PositionList))
    out << "# A list separated by commas: the last item is the one being typed.\n"
        << f << "_position_list() {\n"
        << "    local done=\"\"\n"
        << "    [[ $cur == *,* ]] && done=${cur%,*},\n"
        << "    " << f << "_names \"${cur##*,}\" \"$done\" " << joined(shellQuotedAll(positionListWords())) << "\n"
        << "    compopt -o nospace\n"
        << "}\n\n";
  // The generated helper scans the words before the cursor for either form of --position, the last
  // one winning. It strips quotes and backslashes, upper-cases, and turns blanks and hyphens into
  // underscores, so "strong safety" is matched as STRONG_SAFETY.
  if (p.uses(ValueKind::Rating)) {
    out << "# The ratings of the position given with --position, every rating without one.\n"
        << f << "_rating() {\n"
        << "    local position=\"\" i\n"
        << "    for ((i = 1; i < cword; i++)); do\n"
        << "        [[ ${words[i]} == --position ]] && position=${words[i + 1]}\n"
        << "        [[ ${words[i]} == --position=* ]] && position=${words[i]#*=}\n"
        << "    done\n"
        << "    position=${position//[\\\\\\\"\\']/}\n"
        << "    position=${position^^}\n"
        << "    position=${position//[ -]/_}\n"
        << "    local ratings\n"
        << "    case $position in\n";
    // One case arm per group: every folded name and code of its positions, joined by "|".
    for (const auto& g : ratingsByGroup())
      out << "        " << joined(shellQuotedAll(g.positions), " | ") << ")\n"
          << "            ratings=(" << joined(shellQuotedAll(g.ratings)) << ") ;;\n";
    out << "        *) ratings=(" << joined(shellQuotedAll(everyRating())) << ") ;;\n"
        << "    esac\n"
        << "    " << f << "_names \"$cur\" \"\" \"${ratings[@]}\"\n"
        << "}\n\n";
  }
}

// Returns the three assignments that describe a command. For an --output valued option and a
// League operand it gives options='--output --help' valued='--output' operands=('league').
std::string bashCommandSetup(const Command& c) {
  std::vector<std::string> options, kinds;
  for (const Option& o : c.options) {
    // Short forms are offered as options but never enter valued, which holds long forms only.
    if (!o.shortName.empty()) options.push_back("-" + o.shortName);
    options.push_back("--" + o.name);
  }
  for (const Operand& o : c.operands) kinds.push_back(bashOperandKind(o));
  return "options=" + shellQuoted(joined(options)) + " valued=" + shellQuoted(joined(c.valued())) + " operands=(" +
         joined(shellQuotedAll(kinds)) + ")";
}

// The script runs in a fixed order: find the command, then complete an option's value, then an
// option, then an operand.
std::string bash(const Program& p) {
  std::ostringstream out;
  const std::string f = p.function;
  out << "# bash completion for " << p.name << "                                  -*- shell-script -*-\n"
      << "# Made at build time from the program's own tables of commands, options, positions and ratings.\n\n";
  // _names lives in these helpers, so they are written whenever a position or rating option
  // exists.
  if (p.uses(ValueKind::Position) || p.uses(ValueKind::Rating)) writeBashNameHelpers(out, p);

  // _init_completion -s splits "--opt=value", so prev is the option and cur the value in both
  // spellings.
  out << f << "() {\n"
      << "    local cur prev words cword split\n"
      << "    _init_completion -s || return\n\n";
  // Before a command is typed, only the global options or the command names are offered.
  if (p.hasCommands()) {
    std::vector<std::string> global;
    // Each global contributes its short and long form.
    for (const Option& o : p.options) global.insert(global.end(), {"-" + o.shortName, "--" + o.name});
    out << "    # The command is the first word that is no option.\n"
        << "    local command=\"\" at\n"
        << "    for ((at = 1; at < cword; at++)); do\n"
        << "        [[ ${words[at]} != -* ]] && command=${words[at]} && break\n"
        << "    done\n"
        << "    if [[ -z $command && $cur == -* ]]; then\n"
        << "        COMPREPLY=($(compgen -W " << shellQuoted(joined(global)) << " -- \"$cur\"))\n"
        << "        return\n"
        << "    elif [[ -z $command ]]; then\n"
        << "        COMPREPLY=($(compgen -W " << shellQuoted(joined(commandNames(p))) << " -- \"$cur\"))\n"
        << "        return\n"
        << "    fi\n\n"
        << "    local options valued operands\n"
        << "    case $command in\n";
    // An unknown command word falls to "*) return", offering nothing.
    for (const Command& c : p.commands) out << "        " << c.name << ") " << bashCommandSetup(c) << " ;;\n";
    out << "        *) return ;;\n"
        << "    esac\n\n";
  } else {
    // at=0 makes operand counting start at the first word after the program name.
    out << "    local at=0 " << bashCommandSetup(p.commands.front()) << "\n\n";
  }

  // The value of an option, by what it is; then an option; then an operand.
  std::map<std::string, std::vector<std::string>> byAction;
  // The map orders arms by snippet text, not by command. Each pattern is "command --name", or just
  // "--name" without commands, and is matched against "$command $prev".
  for (const Command& c : p.commands)
    for (const Option& o : c.options)
      if (o.kind != ValueKind::None)
        byAction[bashValueAction(p, o)].push_back(shellQuoted((c.name.empty() ? "" : c.name + " ") + "--" + o.name));
  // A value is completed only when prev is one of this command's valued options.
  out << "    if [[ $prev == -* && \" $valued \" == *\" $prev \"* ]]; then\n"
      << "        case \"" << (p.hasCommands() ? "$command " : "") << "$prev\" in\n";
  for (const auto& [action, patterns] : byAction) out << "            " << joined(patterns, " | ") << ") " << action << " ;;\n";
  out << "        esac\n"
      << "        return\n"
      << "    fi\n"
      << "    if [[ $cur == -* ]]; then\n"
      << "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      << "        return\n"
      << "    fi\n\n"
      << "    # Which operand is typed: those before it, without the options and their values.\n"
      << "    local count=0 ended=\"\" i\n"
      << "    for ((i = at + 1; i < cword; i++)); do\n"
      << "        if [[ $ended || ${words[i]} != -?* ]]; then\n"
      << "            ((count++))\n"
      << "        elif [[ ${words[i]} == -- ]]; then\n"
      << "            ended=1\n"
      << "        elif [[ \" $valued \" == *\" ${words[i]} \"* ]]; then\n"
      << "            ((i++))\n"
      << "        fi\n"
      << "    done\n"
      << "    case ${operands[count]-} in\n";
  // Only the operand arms some command uses are written. The generated loop counts words that are
  // not options, stops treating words as options after "--" and skips a valued option's next word;
  // a lone "-" counts as an operand.
  std::set<std::string> kinds;
  for (const Command& c : p.commands)
    for (const Operand& o : c.operands) kinds.insert(bashOperandKind(o));
  if (kinds.contains("command"))
    out << "        command) COMPREPLY=($(compgen -W " << shellQuoted(joined(commandNames(p))) << " -- \"$cur\")) ;;\n";
  if (kinds.contains("league")) out << "        league) _filedir lge ;;\n";
  if (kinds.contains("csv")) out << "        csv) _filedir csv ;;\n";
  if (kinds.contains("file")) out << "        file) _filedir ;;\n";
  out << "    esac\n"
      << "}\n"
      << "complete -F " << f << " " << p.name << "\n";
  return out.str();
}

// ---- zsh ------------------------------------------------------------------------------------

// A text inside the brackets of an _arguments spec, which stands in single quotes.
std::string zshBracketed(std::string_view text) {
  // Escapes what would end the bracketed description or separate spec fields; single quotes are
  // left for shellQuoted, which wraps the whole spec.
  std::string out;
  for (char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string zshValueAction(const Program& p, ValueKind kind, const std::vector<std::string>& choices) {
  switch (kind) {
    // "(a b c)" is _arguments' literal list of values.
    case ValueKind::Choice: return "(" + joined(choices) + ")";
    case ValueKind::Position: return p.function + "_positions";
    case ValueKind::PositionList: return p.function + "_position_list";
    case ValueKind::Rating: return p.function + "_ratings";
    case ValueKind::League: return "_files -g \"*.(lge|LGE)\"";
    case ValueKind::Csv: return "_files -g \"*.(csv|CSV)\"";
    case ValueKind::File: return "_files";
    // An action of a single space gives no completions while still showing the option's message.
    default: return " ";  // a number or a text: nothing to offer
  }
}

std::string zshSpecs(const Program& p, const Command& c, const std::string& indent) {
  std::vector<std::string> specs;
  for (const Option& o : c.options) {
    // A trailing "=" lets _arguments take the value either after "=" in the same word or as the
    // next word.
    const std::string name = "--" + o.name + (o.kind == ValueKind::None ? "" : "=");
    const std::string rest = "[" + zshBracketed(o.help) + "]" +
                             (o.kind == ValueKind::None ? "" : ":" + o.name + ":" + zshValueAction(p, o.kind, o.choices));
    // Both forms, each excluding the other.
    const std::string spec = o.shortName.empty() ? shellQuoted(name + rest)
                                                 : "'(-" + o.shortName + " --" + o.name + ")'{-" + o.shortName + "," + name + "}" +
                                                       shellQuoted(rest);
    // With a short name, brace expansion yields two specs sharing the same description and action.
    // The exclusion list "(-s --name)" hides both once either is typed.
    specs.push_back(spec);
  }
  for (const Operand& o : c.operands) {
    const std::string action =
        o.commandName ? "(" + joined(commandNames(p)) + ")" : zshValueAction(p, o.kind, {});
    // ":name:action" specs are positional, so the operands are completed in the order the command
    // lists them.
    specs.push_back(shellQuoted(":" + o.name + ":" + action));
  }
  // Backslash-newline plus indent puts one spec per line in the generated script.
  return joined(specs, " \\\n" + indent);
}

std::string zsh(const Program& p) {
  std::ostringstream out;
  const std::string f = p.function;
  // This matcher lets a lower-case letter typed match an upper-case candidate and the reverse.
  const std::string matchAnyCase = "-M 'm:{a-zA-Z}={A-Za-z}'";
  out << "#compdef " << p.name << "\n"
      << "# zsh completion for " << p.name << ".\n"
      << "# Made at build time from the program's own tables of commands, options, positions and ratings.\n\n";
  if (p.uses(ValueKind::Position))
    out << f << "_positions() {\n"
        << "  local -a names=(" << joined(shellQuotedAll(positionWords())) << ")\n"
        << "  compadd " << matchAnyCase << " -a names\n"
        << "}\n\n";
  // _sequence completes each item of a comma-separated list with the same compadd.
  if (p.uses(ValueKind::PositionList))
    out << "# A list separated by commas.\n"
        << f << "_position_list() {\n"
        << "  local -a names=(" << joined(shellQuotedAll(positionListWords())) << ")\n"
        << "  _sequence compadd " << matchAnyCase << " -a names\n"
        << "}\n\n";
  // The generated helper uses (I) to find the last word that is --position or --position=..., (Q)
  // to unquote, (U) to upper-case and then turns blanks and hyphens into underscores.
  if (p.uses(ValueKind::Rating)) {
    out << "# The ratings of the position given with --position, every rating without one.\n"
        << f << "_ratings() {\n"
        << "  local position i=${words[(I)--position(|=*)]}\n"
        << "  if (( i )); then\n"
        << "    [[ $words[i] == *=* ]] && position=${words[i]#*=} || position=$words[i+1]\n"
        << "  fi\n"
        << "  position=${(U)${(Q)position}//[ -]/_}\n"
        << "  local -a names\n"
        << "  case $position in\n";
    for (const auto& g : ratingsByGroup())
      out << "    (" << joined(shellQuotedAll(g.positions), "|") << ")\n"
          << "      names=(" << joined(shellQuotedAll(g.ratings)) << ") ;;\n";
    out << "    (*) names=(" << joined(shellQuotedAll(everyRating())) << ") ;;\n"
        << "  esac\n"
        << "  compadd " << matchAnyCase << " -a names\n"
        << "}\n\n";
  }

  out << "_" << p.name << "() {\n";
  // -S makes "--" end the options for a program without commands.
  if (!p.hasCommands()) {
    out << "  _arguments -S \\\n    " << zshSpecs(p, p.commands.front(), "    ") << "\n}\n\n";
  } else {
    std::vector<std::string> global, described;
    for (const Option& o : p.options)
      global.push_back("'(- :)'{-" + o.shortName + ",--" + o.name + "}" + shellQuoted("[" + zshBracketed(o.help) + "]"));
    for (const Command& c : p.commands) described.push_back(shellQuoted(c.name + ":" + c.help));
    // '*::argument' narrows words to start at the command, so $words[1] names it and each
    // command's _arguments sees only its own words.
    out << "  local curcontext=$curcontext state line ret=1\n"
        << "  _arguments -C \\\n"
        << "    " << joined(global, " \\\n    ") << " \\\n"
        << "    ':command:->command' \\\n"
        << "    '*::argument:->argument' && ret=0\n"
        << "  case $state in\n"
        << "    (command)\n"
        << "      local -a commands=(\n        " << joined(described, "\n        ") << "\n      )\n"
        << "      _describe -t commands command commands && ret=0\n"
        << "      ;;\n"
        << "    (argument)\n"
        << "      curcontext=${curcontext%:*:*}:" << p.name << "-$words[1]:\n"
        << "      case $words[1] in\n";
    for (const Command& c : p.commands)
      out << "        (" << c.name << ")\n"
          << "          _arguments -S \\\n            " << zshSpecs(p, c, "            ") << " && ret=0\n"
          << "          ;;\n";
    out << "      esac\n"
        << "      ;;\n"
        << "  esac\n"
        << "  return ret\n"
        << "}\n\n";
  }
  // The file defines the function and then calls it, so the first autoloaded call also completes.
  out << "_" << p.name << " \"$@\"\n";
  return out.str();
}

// ---- fish -----------------------------------------------------------------------------------

std::string fishValueArguments(const Program& p, const Option& o) {
  // -x requires a value and offers no files; -r -F requires a value and offers files.
  switch (o.kind) {
    case ValueKind::Choice: return " -x -a " + shellQuoted(joined(o.choices));
    case ValueKind::Position: return " -x -a '(" + p.function + "_positions)'";
    case ValueKind::PositionList: return " -x -a '(__fish_complete_list , " + p.function + "_position_list)'";
    case ValueKind::Rating: return " -x -a '(" + p.function + "_ratings)'";
    case ValueKind::League: return " -x -a '(" + p.function + "_files lge)'";
    case ValueKind::Csv: return " -x -a '(" + p.function + "_files csv)'";
    case ValueKind::File: return " -r -F";
    // A flag needs no extra arguments.
    case ValueKind::None: return "";
    default: return " -x";  // a number or a text: nothing to offer
  }
}

std::string fish(const Program& p) {
  std::ostringstream out;
  const std::string f = p.function;
  const std::string c = "complete -c " + p.name;
  out << "# fish completion for " << p.name << ".\n"
      << "# Made at build time from the program's own tables of commands, options, positions and ratings.\n\n";
  // The generated function prints the first word after the program name that is not an option and
  // fails when there is none, which "not ..._command" tests.
  if (p.hasCommands())
    out << "# The command, when it is typed: the first word that is no option.\n"
        << "function " << f << "_command\n"
        << "    for word in (commandline -opc)[2..-1]\n"
        << "        if not string match -q -- '-*' $word\n"
        << "            echo $word\n"
        << "            return 0\n"
        << "        end\n"
        << "    end\n"
        << "    return 1\n"
        << "end\n\n";
  // The generated _operand counts operands before the cursor: it waits for the command word (seen
  // starts at 1 without commands), skips each valued option's value and treats every word after
  // "--" as an operand. The _files helper asks fish's own completion for a command that does not
  // exist, then keeps directories and names ending in the suffix in any case.
  out << "# Whether operand N (0 the first) is typed; then the options that take a value.\n"
      << "function " << f << "_operand --argument-names n\n"
      << "    set -l valued $argv[2..-1]\n"
      << "    set -l count 0\n"
      << "    set -l seen " << (p.hasCommands() ? "0" : "1") << "\n"
      << "    set -l state word\n"
      << "    for word in (commandline -opc)[2..-1]\n"
      << "        if test $seen = 0\n"
      << "            string match -q -- '-*' $word; or set seen 1\n"
      << "        else if test $state = value\n"
      << "            set state word\n"
      << "        else if test $state = operands; or not string match -q -- '-?*' $word\n"
      << "            set count (math $count + 1)\n"
      << "        else if test $word = --\n"
      << "            set state operands\n"
      << "        else if contains -- $word $valued\n"
      << "            set state value\n"
      << "        end\n"
      << "    end\n"
      << "    test $count = $n\n"
      << "end\n\n"
      << "# Directories and the files that end in .SUFFIX, in any case.\n"
      << "function " << f << "_files --argument-names suffix\n"
      << "    set -l token (commandline -ct)\n"
      << "    string match -rie -- \"\\.$suffix\\$|/\\$\" (complete -C\"" << f << "_no_such_command $token\")\n"
      << "end\n\n";
  if (p.uses(ValueKind::Position))
    out << "function " << f << "_positions\n"
        << "    printf '%s\\n' " << joined(shellQuotedAll(positionWords())) << "\n"
        << "end\n\n";
  if (p.uses(ValueKind::PositionList))
    out << "function " << f << "_position_list\n"
        << "    printf '%s\\n' " << joined(shellQuotedAll(positionListWords())) << "\n"
        << "end\n\n";
  if (p.uses(ValueKind::Rating)) {
    out << "# The ratings of the position given with --position, every rating without one.\n"
        << "function " << f << "_ratings\n"
        << "    set -l words (commandline -opc)\n"
        << "    set -l position\n"
        << "    for i in (seq (count $words))\n"
        << "        if test $words[$i] = --position; and set -q words[(math $i + 1)]\n"
        << "            set position $words[(math $i + 1)]\n"
        << "        else if string match -q -- '--position=*' $words[$i]\n"
        << "            set position (string replace -- --position= '' $words[$i])\n"
        << "        end\n"
        << "    end\n"
        << "    set position (string upper -- $position | string replace -ar '[ -]' _)\n"
        << "    switch \"$position\"\n";
    // A fish case takes several patterns, one per folded position name or code.
    for (const auto& g : ratingsByGroup())
      out << "        case " << joined(shellQuotedAll(g.positions)) << "\n"
          << "            printf '%s\\n' " << joined(shellQuotedAll(g.ratings)) << "\n";
    out << "        case '*'\n"
        << "            printf '%s\\n' " << joined(shellQuotedAll(everyRating())) << "\n"
        << "    end\n"
        << "end\n\n";
  }

  // -f turns off file completion for the whole program; only -F, -r and the _files helper bring
  // files back.
  out << "# Files only where an operand or an option asks for them.\n" << c << " -f\n";
  std::string before;  // the condition that no command is typed yet
  if (p.hasCommands()) {
    before = " -n 'not " + f + "_command'";
    for (const Option& o : p.options)
      out << c << before << " -s " << o.shortName << " -l " << o.name << " -d " << shellQuoted(o.help) << "\n";
    for (const Command& command : p.commands)
      out << c << before << " -a " << command.name << " -d " << shellQuoted(command.help) << "\n";
  }
  for (const Command& command : p.commands) {
    // Empty without commands, so each completion is then unconditional apart from its operand
    // test.
    const std::string using_ = p.hasCommands() ? "test \"$(" + f + "_command)\" = " + command.name : "";
    out << "\n";
    for (const Option& o : command.options) {
      out << c << (using_.empty() ? "" : " -n " + shellQuoted(using_));
      if (!o.shortName.empty()) out << " -s " << o.shortName;
      out << " -l " << o.name << fishValueArguments(p, o) << " -d " << shellQuoted(o.help) << "\n";
    }
    // The valued names are passed to _operand after the index, so it can skip their values.
    const std::string valued = joined(command.valued());
    for (std::size_t i = 0; i < command.operands.size(); ++i) {
      const Operand& o = command.operands[i];
      std::string arguments;
      if (o.commandName) arguments = " -a " + shellQuoted(joined(commandNames(p)));
      else if (o.kind == ValueKind::League) arguments = " -a '(" + f + "_files lge)'";
      else if (o.kind == ValueKind::Csv) arguments = " -a '(" + f + "_files csv)'";
      else if (o.kind == ValueKind::File) arguments = " -F";
      // Operands with nothing to offer get no completion line at all.
      if (arguments.empty()) continue;
      // i is the operand's place among the command's operands, so the line applies only while that
      // operand is typed.
      const std::string operand = f + "_operand " + std::to_string(i) + (valued.empty() ? "" : " " + valued);
      out << c << " -n " << shellQuoted((using_.empty() ? "" : using_ + "; and ") + operand) << arguments << "\n";
    }
  }
  return out.str();
}

// ---- writing --------------------------------------------------------------------------------

bool write(const std::filesystem::path& path, const std::string& text) {
  // create_directories throws on failure instead of returning false.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path);
  file << text;
  // A stream that failed to open is already in a failed state, so this check reports open and
  // write errors alike.
  if (!file.flush()) {
    std::cerr << "tavrolin-make-completions: cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 for wrong usage, 1 for any file that could not be written.
  if (argc != 2) {
    std::cerr << "usage: tavrolin-make-completions DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  bool ok = true;
  for (const Program& p : {cliProgram(), sampleProgram()}) {
    // write comes before "&& ok", so every file is still attempted after an earlier failure.
    ok = write(dir / "bash" / p.name, bash(p)) && ok;
    ok = write(dir / "zsh" / ("_" + p.name), zsh(p)) && ok;
    ok = write(dir / "fish" / (p.name + ".fish"), fish(p)) && ok;
  }
  return ok ? 0 : 1;
}
