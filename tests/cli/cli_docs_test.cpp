// The manual page of tavrolin-cli against what its parser accepts: a command or an option
// added, renamed or dropped without it fails here.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "cli/cli.h"

namespace tav::cli {
namespace {

using Names = std::set<std::string>;

// The command's options; --help of a command is described once for all of them.
Names documentedOptions(const CommandOptions& command) {
  Names names(command.options.begin(), command.options.end());
  if (!command.name.empty()) names.erase("help");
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
    EXPECT_EQ(manOptions(sections.at(command.name)), documentedOptions(command));
  }
  EXPECT_EQ(documented, accepted);
}

// The program's own options have a short form too (-h, -V), named beside the long one.
TEST(CliDocs, ShortFormsOfHelpAndVersionAreDocumented) {
  const std::string options = manSections().at("");
  for (const auto& [shortForm, longForm] : {std::pair{"h", "help"}, std::pair{"V", "version"}}) {
    SCOPED_TRACE(longForm);
    EXPECT_NE(options.find(std::string(".BR \\-") + shortForm + " \", \" \\-\\-" + longForm + "\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace tav::cli
