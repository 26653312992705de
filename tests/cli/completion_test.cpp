// The bash, zsh and fish completions of tavrolin-cli and tavrolin-sample-league, as built,
// run in each shell: what they offer for a command line against what the programs accept.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "cli/cli.h"
#include "fixtures.h"
#include "playerfile/player_facts.h"
#include "sample/sample_options.h"

namespace tav::test {
namespace {

using Words = std::set<std::string>;

enum class Shell { Bash, Zsh, Fish };
const char* name(Shell shell) { return shell == Shell::Bash ? "bash" : shell == Shell::Zsh ? "zsh" : "fish"; }

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// How zsh_complete.zsh says that it has no pseudo-terminal to run zsh in (a bare chroot).
constexpr int kNoTerminal = 77;

// The command's output; its exit status goes to `status` when asked for, else must be 0.
std::string run(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  const int ended = ::pclose(pipe);
  if (status) *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
  else EXPECT_EQ(ended, 0) << "the shell failed: " << command;
  return output;
}

// A line split into words as bash splits it for its completion: at blanks outside quotes,
// the quotes kept, and an empty last word after a trailing blank.
std::vector<std::string> bashWords(const std::string& line) {
  std::vector<std::string> words{""};
  char quote = 0;
  for (char c : line) {
    if (!quote && c == ' ') {
      words.emplace_back();
      continue;
    }
    if (c == '\'' || c == '"') quote = quote == c ? 0 : quote ? quote : c;
    words.back() += c;
  }
  return words;
}

// What one shell offers for each line, completed at its end in `dir`: the words without the
// shell's quoting, a directory without its slash, an item of a list without those before it.
// Nothing when the shell cannot run here.
std::optional<std::vector<Words>> offered(Shell shell, const std::vector<std::string>& lines,
                                          const fixtures::TempDir& dir) {
  const std::string made = TAVROLIN_COMPLETIONS;
  std::string command = "cd " + shellQuoted(dir.path().string()) + " && ";
  std::vector<std::string> raw;
  if (shell == Shell::Zsh) {
    const fixtures::TempDir results;  // not among the files offered
    command += "zsh " + shellQuoted(TAVROLIN_ZSH_COMPLETE) + " " + shellQuoted(made + "/zsh") + " " +
               shellQuoted((results / "out").string());
    for (const auto& line : lines) command += " " + shellQuoted(line);
    int status = 0;
    run(command, &status);
    if (status == kNoTerminal) return std::nullopt;
    EXPECT_EQ(status, 0) << "the shell failed: " << command;
    for (std::size_t n = 1; n <= lines.size(); ++n) {
      std::ifstream in(results / ("out." + std::to_string(n)));
      std::stringstream text;
      text << in.rdbuf();
      raw.push_back(text.str());
    }
  } else {
    if (shell == Shell::Bash) {
      command +=
          "bash -c 'source /usr/share/bash-completion/bash_completion || exit 1; "
          "for file in \"$0\"/*; do source \"$file\" || exit 1; done; words=(); "
          "for arg; do "
          "  if [[ $arg != @@ ]]; then words+=(\"$arg\"); continue; fi; "
          "  COMP_WORDS=(\"${words[@]}\"); COMP_CWORD=$((${#words[@]} - 1)); COMP_LINE=\"${words[*]}\"; "
          "  COMP_POINT=${#COMP_LINE}; COMPREPLY=(); words=(); "
          "  $(complete -p \"${COMP_WORDS[0]}\" | sed -E \"s/.* -F ([^ ]+) .*/\\1/\") 2>/dev/null; "
          "  printf \"%s\\n\" \"${COMPREPLY[@]}\" @@; "
          "done' " +
          shellQuoted(made + "/bash");
      for (const auto& line : lines) {
        for (const auto& word : bashWords(line)) command += " " + shellQuoted(word);
        command += " @@";
      }
    } else {
      command += "fish -N -c 'for file in $argv[1]/*; source $file; end; "
                 "for line in $argv[2..-1]; complete -C\"$line\"; echo @@; end' " +
                 shellQuoted(made + "/fish");
      for (const auto& line : lines) command += " " + shellQuoted(line);
    }
    std::istringstream output(run(command));
    raw.emplace_back();
    for (std::string line; std::getline(output, line);) {
      if (line == "@@") raw.emplace_back();  // the end of one line's words
      else raw.back() += line + "\n";
    }
    raw.pop_back();
  }
  EXPECT_EQ(raw.size(), lines.size()) << name(shell);
  std::vector<Words> result;
  for (const auto& text : raw) {
    Words words;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::string word = line.substr(0, line.find('\t'));  // fish gives a description after a tab
      if (shell == Shell::Bash) {
        std::string plain;
        for (std::size_t i = 0; i < word.size(); ++i) plain += word[i] == '\\' && i + 1 < word.size() ? word[++i] : word[i];
        word = plain;
      }
      if (word.size() > 1 && word.back() == '/') word.pop_back();
      if (const auto comma = word.rfind(','); comma != std::string::npos) word.erase(0, comma + 1);
      if (!word.empty()) words.insert(word);
    }
    result.push_back(words);
  }
  return result;
}

struct Case {
  std::string line;
  Words expected;
};

void expectOffered(const std::vector<Case>& cases, const fixtures::TempDir& dir) {
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.line);
  bool zshRan = true;
  for (Shell shell : {Shell::Bash, Shell::Fish, Shell::Zsh}) {
    const auto got = offered(shell, lines, dir);
    if (!got) {
      zshRan = false;
      continue;
    }
    for (std::size_t i = 0; i < cases.size() && i < got->size(); ++i)
      EXPECT_EQ((*got)[i], cases[i].expected) << name(shell) << ": " << cases[i].line;
  }
  if (!zshRan) GTEST_SKIP() << "zsh's completion not run: no pseudo-terminal here to run zsh in";
}

Words withDashes(const std::vector<std::string>& names) {
  Words words;
  for (const auto& n : names) words.insert("--" + n);
  return words;
}

TEST(Completion, OffersEveryCommandAndOptionThatTheProgramsTake) {
  fixtures::TempDir dir;
  Words commands{"help"};
  std::vector<Case> cases;
  for (const auto& command : cli::acceptedCommandLine()) {
    if (command.name.empty()) {
      Words global = withDashes(command.options);
      global.insert({"-h", "-V"});
      cases.push_back({"tavrolin-cli -", global});
      continue;
    }
    commands.insert(command.name);
    cases.push_back({"tavrolin-cli " + command.name + " a.lge --", withDashes(command.options)});
  }
  cases.push_back({"tavrolin-cli ", commands});
  cases.push_back({"tavrolin-cli help s", {"set", "show", "stats"}});

  CLI::App sample;
  sample::SampleOptions values;
  sample::declareSampleOptions(sample, values);
  Words sampleOptions;
  for (const CLI::Option* o : sample.get_options()) {
    for (const auto& n : o->get_lnames()) sampleOptions.insert("--" + n);
    for (const auto& n : o->get_snames()) sampleOptions.insert("-" + n);
  }
  cases.push_back({"tavrolin-sample-league -", sampleOptions});
  expectOffered(cases, dir);
}

Words ratingsOf(const std::vector<int>& positions) {
  Words names;
  for (int code : positions)
    for (int slot = 0; slot < offeredSlotCount(positionInfo(code).group); ++slot) names.insert(ratingName(code, slot));
  return names;
}

// The names come from the program's tables; what matters is that each arrives whole (some
// hold a blank), that those typed so far are kept, and that --rating knows the position.
TEST(Completion, OffersTheChoicesPositionsAndRatingsThatTheToolTakes) {
  fixtures::TempDir dir;
  Words positions, listed{"all"};
  std::vector<int> every;
  for (int code = 0; code < kPositionCount; ++code) {
    positions.insert({std::string(positionInfo(code).name), std::string(positionInfo(code).checkLabel)});
    std::string label(positionInfo(code).checkLabel);
    for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    listed.insert(label);
    every.push_back(code);
  }
  expectOffered({{"tavrolin-cli stats a.lge --format ", {"table", "csv", "json", "svg"}},
                 {"tavrolin-cli rank a.lge --category ", {"team", "free"}},
                 {"tavrolin-cli show a.lge --position ", positions},
                 {"tavrolin-cli rank a.lge --position quarter", {"QUARTERBACK"}},
                 {"tavrolin-cli adjust a.lge --positions ", listed},
                 {"tavrolin-cli adjust a.lge --positions qb,", listed},
                 {"tavrolin-cli rank a.lge --position K --rating ", ratingsOf({9})},
                 {"tavrolin-cli rank --position 'strong safety' a.lge --rating ", ratingsOf({15})},
                 {"tavrolin-cli stats a.lge --position=wr --rating t", {"TACKLING", "TOUGH YARDS"}},
                 {"tavrolin-cli set a.lge --record 0 --rating ", ratingsOf(every)}},
                dir);
}

TEST(Completion, OffersLeaguesForALeagueAndCsvFilesForImport) {
  fixtures::TempDir dir;
  for (const char* file : {"a.lge", "B.LGE", "c.csv", "d.txt"}) fixtures::writeFile(dir / file, {});
  std::filesystem::create_directory(dir / "sub");
  const Words leagues{"a.lge", "B.LGE", "sub"};
  expectOffered({{"tavrolin-cli info ", leagues},
                 {"tavrolin-cli show --name x ", leagues},
                 {"tavrolin-cli diff a.lge ", leagues},
                 {"tavrolin-cli import a.lge ", {"c.csv", "sub"}},
                 {"tavrolin-cli export a.lge --output ", {"a.lge", "B.LGE", "c.csv", "d.txt", "sub"}},
                 {"tavrolin-sample-league --players 5 ", leagues}},
                dir);
}

}  // namespace
}  // namespace tav::test
