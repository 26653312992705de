/*
 * Tests the rules applied when a league file is chosen for opening. The title alone decides
 * whether it opens, asks first or is refused as a team file, and both the chosen name and the file
 * a symbolic link finally leads to count. A file that cannot be opened reports the system's reason
 * without asking anything, and a permission error on opening falls back to a read-only league.
 * openChosenPlayerFile drives a CTavrolinDoc through OpenPrompts callbacks that count questions
 * and notices, while SystemCalls overrides inject the open failures.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include "fixtures.h"
#include "playerfile/open_rules.h"
#include "refused_open.h"

namespace tav {
namespace {

// Only the upper-case DEFPLYRS.LGE asks first; upper-case .LGE names starting with T, down to
// T.LGE, are refused, while lower-case, extended or empty titles open.
TEST(OpenRules, TitleRuleIsCaseSensitive) {
  struct Case { const char* title; TitleRule rule; };
  for (auto c : {Case{"DEFPLYRS.LGE", TitleRule::AskFirst}, Case{"defplyrs.lge", TitleRule::Open},
                 Case{"DEFPLYRS.LGE.bak", TitleRule::Open}, Case{"TEAM01.LGE", TitleRule::RefuseTeamFile},
                 Case{"T.LGE", TitleRule::RefuseTeamFile}, Case{"TPLAYERS.LGE", TitleRule::RefuseTeamFile},
                 Case{"team01.lge", TitleRule::Open}, Case{"player01.lge", TitleRule::Open}, Case{"", TitleRule::Open}}) {
    EXPECT_EQ(classifyTitle(c.title), c.rule) << c.title;
  }
  // fileTitle keeps the part after the last slash, or the whole name when there is none.
  EXPECT_EQ(fileTitle("/a/b/player01.lge"), "player01.lge");
  EXPECT_EQ(fileTitle("player01.lge"), "player01.lge");
}

// `asked` counts default-file questions and `told` team-file notices.
struct Outcome { bool open; int asked; int told; };

Outcome openWith(const std::filesystem::path& path, bool answerYes) {
  CTavrolinDoc doc;
  Outcome o{false, 0, 0};
  // The first callback answers the question and the second is the team-file notice; the third,
  // given the reason a file cannot be opened, is left empty here.
  OpenPrompts prompts{[&] { ++o.asked; return answerYes; }, [&] { ++o.told; }, {}};
  openChosenPlayerFile(doc, path.string(), fileTitle(path.string()), prompts);
  o.open = doc.IsFileOpen();
  // The document and its player file must agree on whether a league is open.
  EXPECT_EQ(doc.GetPlayerFile().isOpen(), doc.IsFileOpen());
  return o;
}

TEST(OpenRules, AskBeforeTheDefaultFileAndRefuseTeamFiles) {
  fixtures::TempDir dir;
  auto bytes = fixtures::leagueBytes({fixtures::makeRecord(0, 0)});
  for (auto name : {"DEFPLYRS.LGE", "defplyrs.lge", "TEAM01.LGE", "team01.lge", "player01.lge"})
    fixtures::writeFile(dir / name, bytes);
  // Both the name chosen and the name of the file it finally leads to count.
  for (auto [link, target] : {std::pair{"player05.lge", "TEAM01.LGE"}, {"player06.lge", "DEFPLYRS.LGE"},
                              {"player07.lge", "player05.lge"}, {"TEAM03.LGE", "player01.lge"},
                              {"player08.lge", "player01.lge"}})
    std::filesystem::create_symlink(target, dir / link);

  struct Case { const char* name; bool yes; Outcome want; };
  // player07.lge reaches TEAM01.LGE through two links and is refused; a missing file opens nothing
  // and asks nothing, even when the answer would be yes.
  for (auto c : {Case{"DEFPLYRS.LGE", true, {true, 1, 0}}, Case{"DEFPLYRS.LGE", false, {false, 1, 0}},
                 Case{"defplyrs.lge", false, {true, 0, 0}}, Case{"TEAM01.LGE", true, {false, 0, 1}},
                 Case{"team01.lge", false, {true, 0, 0}}, Case{"player01.lge", false, {true, 0, 0}},
                 Case{"missing.lge", true, {false, 0, 0}}, Case{"TMISSING.LGE", true, {false, 0, 0}},
                 Case{"player05.lge", true, {false, 0, 1}}, Case{"player07.lge", true, {false, 0, 1}},
                 Case{"player06.lge", true, {true, 1, 0}}, Case{"player06.lge", false, {false, 1, 0}},
                 Case{"TEAM03.LGE", true, {false, 0, 1}}, Case{"player08.lge", false, {true, 0, 0}}}) {
    auto got = openWith(dir / c.name, c.yes);
    EXPECT_EQ(got.open, c.want.open) << c.name;
    EXPECT_EQ(got.asked, c.want.asked) << c.name;
    EXPECT_EQ(got.told, c.want.told) << c.name;
  }
  // Answering yes for a missing file must not have created it.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.lge"));
}

TEST(OpenRules, AFileThatCannotBeOpenedSaysWhyAndAsksNothing) {
  fixtures::TempDir dir;
  std::filesystem::create_directory(dir / "folder.lge");
  ASSERT_EQ(::mkfifo((dir / "pipe.lge").c_str(), 0600), 0);
  fixtures::writeFile(dir / "DEFPLYRS.LGE", fixtures::leagueBytes({fixtures::makeRecord(0, 0)}));
  fixtures::RefusedOpen noAccess;
  noAccess.readToo = true;
  struct Case { const char* name; SystemCalls* calls; const char* why; };
  // The reason given is the system's error text, except for the pipe, which is refused as not a
  // regular file; DEFPLYRS.LGE fails to open before its question would be asked.
  for (auto c : {Case{"missing.lge", nullptr, "No such file or directory"}, Case{"folder.lge", nullptr, "Is a directory"},
                 Case{"pipe.lge", nullptr, "not a regular file"}, Case{"DEFPLYRS.LGE", &noAccess, "Permission denied"}}) {
    std::optional<SystemCallsOverride> installed;
    if (c.calls) installed.emplace(*c.calls);
    CTavrolinDoc doc;
    std::vector<std::string> told;
    int asked = 0;
    OpenPrompts prompts{[&] { return ++asked, true; }, [] {}, [&](const std::string& why) { told.push_back(why); }};
    openChosenPlayerFile(doc, (dir / c.name).string(), c.name, prompts);
    EXPECT_FALSE(doc.IsFileOpen()) << c.name;
    EXPECT_EQ(told, std::vector<std::string>{c.why}) << c.name;
    EXPECT_EQ(asked, 0) << c.name;
  }
}

TEST(OpenRules, ALeagueThatCanOnlyBeReadOpensReadOnly) {
  fixtures::TempDir dir;
  const auto bytes = fixtures::leagueBytes({fixtures::makeRecord(0, 0)});
  fixtures::writeFile(dir / "player01.lge", bytes);
  // Each permission error (no access, read-only file system, not permitted) still opens the
  // league, read-only, with its one record counted.
  for (int error : {EACCES, EROFS, EPERM}) {
    fixtures::RefusedOpen refused;
    refused.error = error;
    SystemCallsOverride installed(refused);
    CTavrolinDoc doc;
    ASSERT_TRUE(doc.OpenPlayerFile((dir / "player01.lge").string())) << error;
    EXPECT_TRUE(doc.IsReadOnly());
    EXPECT_EQ(doc.GetPlayerFile().recordCount(), 1u);
  }
  // Any other failure is not a matter of permission: nothing opens.
  fixtures::RefusedOpen busy;
  // ETXTBSY is not a permission error, so the open fails and errno is left as the refused open set
  // it.
  busy.error = ETXTBSY;
  SystemCallsOverride installed(busy);
  CTavrolinDoc doc;
  EXPECT_FALSE(doc.OpenPlayerFile((dir / "player01.lge").string()));
  EXPECT_EQ(errno, ETXTBSY);
  EXPECT_FALSE(doc.IsFileOpen());
}

}  // namespace
}  // namespace tav
