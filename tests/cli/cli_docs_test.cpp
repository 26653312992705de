// The manual page and the bash completion of tavrolin-cli against what its parser accepts:
// a command or an option added, renamed or dropped without them fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "cli/cli.h"
#include "cli/args.h"
#include "playerfile/player_record.h"

namespace tav::cli {
namespace {

using Names = std::set<std::string>;

// The command's options; --help of a command is described once for all of them.
Names acceptedOptions(const CommandOptions& command, bool withHelp) {
  Names names(command.options.begin(), command.options.end());
  if (!withHelp && !command.name.empty()) names.erase("help");
  return names;
}

// The manual page's sections: ".SS" opens one per command, named by its first word; what
// stands under ".SH OPTIONS" belongs to no command (the empty name).
std::map<std::string, std::string> manSections() {
  std::ifstream in(TAVROLIN_CLI_MAN_PAGE);
  std::map<std::string, std::string> sections;
  std::string line, current = "-";
  while (std::getline(in, line)) {
    if (line.rfind(".SH", 0) == 0) {
      current = line == ".SH OPTIONS" ? "" : "-";
    } else if (line.rfind(".SS ", 0) == 0) {
      std::istringstream words(line.substr(4));
      words >> current;
      current.erase(0, current.find_first_not_of('"'));
    } else {
      sections[current] += line + "\n";
    }
  }
  return sections;
}

Names manOptions(const std::string& section) {
  static const std::regex option(R"(\\-\\-([a-z][a-z0-9]*(\\-[a-z0-9]+)*))");
  Names names;
  for (std::sregex_iterator it(section.begin(), section.end(), option), end; it != end; ++it)
    names.insert(std::regex_replace((*it)[1].str(), std::regex(R"(\\-)"), "-"));
  return names;
}

// What the completion offers for the words typed so far (the last one being completed),
// with the shell's quoting taken off.
std::vector<std::string> complete(const std::vector<std::string>& words) {
  std::string command =
      "bash -c 'source /usr/share/bash-completion/bash_completion && source \"$0\" || exit 1; "
      "COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}; "
      "$(complete -p tavrolin-cli | sed -E \"s/.* -F ([^ ]+) .*/\\1/\") 2>/dev/null; "
      "printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" TAVROLIN_CLI_COMPLETION "' tavrolin-cli";
  for (const auto& w : words) command += " '" + w + "'";
  std::vector<std::string> offered;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return offered;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) {
    std::string word = buffer.data(), plain;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word[i] == '\\' && i + 1 < word.size()) ++i;
      if (word[i] != '\n') plain += word[i];
    }
    if (!plain.empty()) offered.push_back(plain);
  }
  EXPECT_EQ(::pclose(pipe), 0) << "the completion could not be run";
  return offered;
}

Names completedOptions(const std::string& command) {
  Names names;
  for (std::string word : complete(command.empty() ? std::vector<std::string>{"--"}
                                                    : std::vector<std::string>{command, "FILE", "--"})) {
    if (word.back() == '=') word.pop_back();  // an amount is offered ready for its value
    names.insert(word.substr(2));
  }
  return names;
}

TEST(CliDocs, ManualPageDescribesEveryCommandAndItsOptions) {
  const auto sections = manSections();
  Names documented;
  for (const auto& [name, text] : sections)
    if (name != "-") documented.insert(name);
  Names accepted;
  for (const auto& command : acceptedCommandLine()) {
    SCOPED_TRACE("command \"" + command.name + "\"");
    accepted.insert(command.name);
    ASSERT_TRUE(sections.count(command.name)) << "no section of its own (.SS NAME ...)";
    EXPECT_EQ(manOptions(sections.at(command.name)), acceptedOptions(command, false));
  }
  EXPECT_EQ(documented, accepted);
}

TEST(CliDocs, CompletionOffersEveryCommandAndItsOptions) {
  Names commands, accepted;
  for (const auto& word : complete({""}))
    if (word[0] != '-') commands.insert(word);
  for (const auto& command : acceptedCommandLine()) {
    SCOPED_TRACE("command \"" + command.name + "\"");
    if (!command.name.empty()) accepted.insert(command.name);
    EXPECT_EQ(completedOptions(command.name), acceptedOptions(command, true));
  }
  EXPECT_EQ(commands, accepted);
}

// The program's own options have a short form too (-h, -V), named beside the long one.
TEST(CliDocs, ShortFormsOfHelpAndVersionAreDocumentedAndCompleted) {
  const std::string options = manSections().at("");
  const auto offered = complete({"-"});
  for (const auto& [shortForm, longForm] : {std::pair{"h", "help"}, std::pair{"V", "version"}}) {
    SCOPED_TRACE(longForm);
    EXPECT_NE(options.find(std::string(".BR \\-") + shortForm + " \", \" \\-\\-" + longForm + "\n"), std::string::npos);
    EXPECT_NE(std::find(offered.begin(), offered.end(), std::string("-") + shortForm), offered.end());
  }
}

// The names come from the program's tables; what matters here is that each arrives whole
// (some hold a blank) and is one the tool takes.
TEST(CliDocs, CompletionOffersThePositionAndRatingNamesTheToolTakes) {
  const auto positions = complete({"rank", "FILE", "--position", ""});
  EXPECT_EQ(Names(positions.begin(), positions.end()).size(), positions.size());
  for (int code = 0; code < kPositionCount; ++code) {
    EXPECT_NE(std::find(positions.begin(), positions.end(), positionInfo(code).name), positions.end());
    EXPECT_NE(std::find(positions.begin(), positions.end(), positionInfo(code).checkLabel), positions.end());
  }
  for (const auto& name : positions) EXPECT_NO_THROW(resolvePosition(name, "--position")) << name;

  const auto ratings = complete({"rank", "FILE", "--rating", ""});
  EXPECT_NE(std::find(ratings.begin(), ratings.end(), "TOUGH YARDS"), ratings.end());
  for (const auto& name : ratings) {
    bool taken = false;
    for (int code = 0; code < kPositionCount; ++code) {
      try {
        resolveRating(name, code, "--rating");
        taken = true;
      } catch (const std::exception&) {
      }
    }
    EXPECT_TRUE(taken) << name;
  }
  // Typed in any case, as the tool takes it.
  EXPECT_EQ(complete({"rank", "FILE", "--position", "quarter"}), std::vector<std::string>{"QUARTERBACK"});
}

}  // namespace
}  // namespace tav::cli
