/*
 * Tests the settings file: saving AppSettings as INI text and loading it back, keeping content
 * that is not ours, quoting paths that would not survive as plain values, reading PreviewPages,
 * the order of the recent list, refusing files that cannot be read whole, and where the file
 * lives. Each test works in a fixtures::TempDir. readText and writeText move whole files as
 * strings, so the expectations compare exact bytes, line endings included. saveSettings returns
 * false when it declines to write, and loadSettings falls back to the defaults, filling the
 * optional reason string when something is wrong.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "app/ini_file.h"
#include "fixtures.h"

namespace tav {
namespace {

// The bytes become a string without any decoding, so CR and any other byte stay as they are in the
// file.
std::string readText(const std::filesystem::path& p) {
  auto bytes = fixtures::readFile(p);
  return {bytes.begin(), bytes.end()};
}
void writeText(const std::filesystem::path& p, const std::string& text) {
  fixtures::writeFile(p, {text.begin(), text.end()});
}

TEST(IniFile, SavesLiteralSectionsAndReadsThemBack) {
  fixtures::TempDir dir;
  // The test does not create the sub folder, so saveSettings has to make the missing folder
  // itself.
  const auto ini = dir / "sub" / "Tavrolin.ini";
  AppSettings s;
  s.addRecentFile("/home/a/one.lge");
  s.addRecentFile("/home/a/two words.lge");
  s.previewPages = 2;
  ASSERT_TRUE(saveSettings(ini, s));
  // Newest first: the path added last is File1, its space written unquoted; a blank line separates
  // the two sections.
  EXPECT_EQ(readText(ini),
            "[Recent File List]\nFile1=/home/a/two words.lge\nFile2=/home/a/one.lge\n\n[Settings]\nPreviewPages=2\n");
  const AppSettings back = loadSettings(ini);
  EXPECT_EQ(back.recentFiles, s.recentFiles);
  EXPECT_EQ(back.previewPages, 2);
  // The folder must hold only the INI file itself, with no temporary file left over from writing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), {}), 1) << "no temporary file left";
}

TEST(IniFile, NothingToWriteCreatesNoFile) {
  fixtures::TempDir dir;
  // All defaults leave nothing to write: saving succeeds and creates no file.
  EXPECT_TRUE(saveSettings(dir / "Tavrolin.ini", AppSettings{}));
  EXPECT_FALSE(std::filesystem::exists(dir / "Tavrolin.ini"));
  // An unused first entry hides the ones after it.
  AppSettings gap;
  // Slot 0 stays empty and only slot 1 is set, so the list counts as empty and again no file is
  // written.
  gap.recentFiles[1] = "/x.lge";
  EXPECT_TRUE(saveSettings(dir / "Tavrolin.ini", gap));
  EXPECT_FALSE(std::filesystem::exists(dir / "Tavrolin.ini"));
}

TEST(IniFile, KeepsOtherContentAndRewritesOnlyOurEntries) {
  fixtures::TempDir dir;
  const auto ini = dir / "Tavrolin.ini";
  // Mixed content: a comment, a foreign section with its own File1, our section name in small
  // letters with CRLF lines, a key in small letters with blanks around '=', no File2, and a key
  // that is not ours.
  writeText(ini,
            "; kept\n[other]\nFile1=not ours\n[recent file list]\r\nfile1 = /old/a.lge\r\nFile3=/old/c.lge\r\n"
            "Extra=1\r\n\r\n[Settings]\nPreviewPages=0\nZoom=3\n");
  AppSettings s = loadSettings(ini);
  // The section and key match regardless of case, blanks around the value are dropped, and the
  // missing File2 leaves slot 1 empty.
  EXPECT_EQ(s.recentFiles[0], "/old/a.lge");
  EXPECT_EQ(s.recentFiles[1], "");
  EXPECT_EQ(s.recentFiles[2], "/old/c.lge");
  s.addRecentFile("/new/b.lge");  // File1 b, File2 a, File3 empty, File4 c
  ASSERT_TRUE(saveSettings(ini, s));
  // File1 is rewritten in place with a plain LF; the File3 line, whose value is unchanged, is kept
  // byte for byte with its CR; the new File2 goes after the section's last line and before its
  // blank line; everything else is untouched.
  EXPECT_EQ(readText(ini),
            "; kept\n[other]\nFile1=not ours\n[recent file list]\r\nFile1=/new/b.lge\nFile3=/old/c.lge\r\n"
            "Extra=1\r\nFile2=/old/a.lge\n\r\n[Settings]\nPreviewPages=0\nZoom=3\n");
}

// A path is any bytes but zero: a line break in one must not add lines to the file, and
// blanks at its ends must not be lost. Ordinary paths stay as they are in the file.
TEST(IniFile, EveryPathComesBackExactlyAndOrdinaryOnesStayPlain) {
  fixtures::TempDir dir;
  const auto ini = dir / "Tavrolin.ini";
  struct Case { std::string path; std::string line; };
  // Each case gives a path and the exact line expected after "File1=": plain when nothing needs
  // protecting, otherwise in double quotes with backslash escapes for line breaks, tabs, quotes,
  // backslashes and control bytes.
  const Case cases[] = {
      {"/a/b c/=x;y [z].lge", "/a/b c/=x;y [z].lge"},
      {"C:\\LEAGUE\\PLAYER01.LGE", "C:\\LEAGUE\\PLAYER01.LGE"},
      {"/x/caf\xC3\xA9 \"q\".lge", "/x/caf\xC3\xA9 \"q\".lge"},
      {"/evil\n[Settings]\nPreviewPages=9\r\nFile2=/x", "\"/evil\\n[Settings]\\nPreviewPages=9\\r\\nFile2=/x\""},
      {"  /lead.lge", "\"  /lead.lge\""},
      {"/trail.lge \t", "\"/trail.lge \\t\""},
      {"\"/quoted\\\"", "\"\\\"/quoted\\\\\\\"\""},
      {"/bell\x07", "\"/bell\\x07\""},
  };
  for (const Case& c : cases) {
    AppSettings s;
    s.addRecentFile(c.path);
    ASSERT_TRUE(saveSettings(ini, s));
    // previewPages is 0, so only the recent section is written.
    EXPECT_EQ(readText(ini), "[Recent File List]\nFile1=" + c.line + "\n") << c.path;
    const AppSettings back = loadSettings(ini);
    EXPECT_EQ(back.recentFiles[0], c.path);
    // Written plainly, the line-break case would have created a Settings section with
    // PreviewPages=9; 0 shows the value stayed on one line.
    EXPECT_EQ(back.previewPages, 0) << c.path;
    // Removed so that each case is saved into a new file rather than merged into the last one.
    std::filesystem::remove(ini);
  }
  // A value in quotes that is no quoted text is taken as it stands.
  for (const std::string value : {"\"unclosed", "\"bad \\q escape\"", "\"a\" b\""}) {
    writeText(ini, "[Recent File List]\nFile1=" + value + "\n");
    EXPECT_EQ(loadSettings(ini).recentFiles[0], value);
  }
}

TEST(IniFile, PreviewPagesReadsLeadingDigits) {
  fixtures::TempDir dir;
  struct Case { const char* value; int want; };
  // Leading blanks are skipped, a sign is taken, text after the digits is ignored, and no digits
  // at all give 0.
  for (auto c : {Case{"3", 3}, Case{" 12pages", 12}, Case{"-1", -1}, Case{"x", 0}, Case{"", 0}}) {
    writeText(dir / "t.ini", std::string("[Settings]\nPreviewPages=") + c.value + "\n");
    EXPECT_EQ(loadSettings(dir / "t.ini").previewPages, c.want) << c.value;
  }
  // A missing file gives the default 0.
  EXPECT_EQ(loadSettings(dir / "missing.ini").previewPages, 0);
}

TEST(IniFile, RecentListMovesAPathToTheHeadAndDropsTheOldest) {
  AppSettings s;
  // Five paths into four slots: the newest heads the list and "a", the oldest, is dropped.
  for (auto p : {"a", "b", "c", "d", "e"}) s.addRecentFile(p);
  EXPECT_EQ(s.recentFiles, (std::array<std::string, 4>{"e", "d", "c", "b"}));
  // A path already listed moves to the head and the others keep their order; no duplicate appears.
  s.addRecentFile("c");
  EXPECT_EQ(s.recentFiles, (std::array<std::string, 4>{"c", "e", "d", "b"}));
  // Adding the head again changes nothing.
  s.addRecentFile("c");
  EXPECT_EQ(s.recentFiles, (std::array<std::string, 4>{"c", "e", "d", "b"}));
}

// What cannot be read whole gives the defaults, says why, and is left as it is at the end:
// rewriting it would lose whatever else it holds. A FIFO would block the start and a link to
// /dev/zero never end; /proc/self/mem calls itself a regular file but fails to be read.
TEST(IniFile, AFileThatCannotBeReadWholeIsIgnoredAndNotRewritten) {
  fixtures::TempDir dir;
  const auto ini = dir / "Tavrolin.ini";
  struct Case { std::string name; std::function<void()> make; std::string why; };
  const std::vector<Case> cases{
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, "is not a regular file"},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", ini); }, "is not a regular file"},
      {"directory", [&] { std::filesystem::create_directory(ini); }, "is a directory"},
      {"read error", [&] { std::filesystem::create_symlink("/proc/self/mem", ini); }, "cannot read: "},
      {"larger than 1 MiB",
       [&] {
         writeText(ini, "[Settings]\nPreviewPages=3\n");
         // The valid text is padded with zero bytes to 1048577 bytes, one byte over the limit.
         std::filesystem::resize_file(ini, (1u << 20) + 1);
       },
       "is larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all because the directory case leaves a directory behind; each case starts with
    // nothing at the path.
    std::filesystem::remove_all(ini);
    c.make();
    // symlink_status describes the link itself, not its target, so the comparison after saving
    // catches a link replaced by a file. Only a regular file has a size to compare.
    const auto status = std::filesystem::symlink_status(ini);
    const auto size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(ini) : 0;

    std::string why;
    AppSettings s = loadSettings(ini, &why);
    EXPECT_EQ(s.previewPages, 0);
    EXPECT_EQ(s.recentFiles[0], "");
    // rfind at position 0 checks a prefix: the path, ": " and the reason, which for the read error
    // is followed by the system's message.
    EXPECT_EQ(why.rfind(ini.string() + ": " + c.why, 0), 0u) << why;

    s.addRecentFile("/leagues/player01.lge");
    // Saving refuses with false and must leave the entry's type and size as they were.
    EXPECT_FALSE(saveSettings(ini, s));
    EXPECT_EQ(std::filesystem::symlink_status(ini).type(), status.type());
    if (size) {
      EXPECT_EQ(std::filesystem::file_size(ini), size);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
  }
  // Set beforehand to show that a missing file leaves the reason untouched.
  std::string why = "unchanged";
  loadSettings(dir / "missing.ini", &why);
  EXPECT_EQ(why, "unchanged") << "a missing file is no problem";
}

TEST(IniFile, LivesInTheConfigDirectory) {
  // The variable is saved and restored at the end so later tests see the environment unchanged.
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(iniFilePath(), std::filesystem::path("/tmp/cfg/Tavrolin.ini"));
  ::unsetenv("XDG_CONFIG_HOME");
  // Without the variable the file sits in a folder named .config.
  EXPECT_EQ(iniFilePath().filename(), "Tavrolin.ini");
  EXPECT_EQ(iniFilePath().parent_path().filename(), ".config");
  if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace tav
