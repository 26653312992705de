#pragma once
// The program's ini file: a private profile of [Section] and Key=Value lines. Only the
// entries the program sets are rewritten; every other line stays as it was, so that
// whatever else lives in the file survives a run of the program.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string_view text);

  // Section and key names compare without regard to case. A value comes back exactly as it
  // was set: one that a line could not carry as it is (a line break, blanks at its ends) is
  // written as quoted text with C escapes ("\n", "\t", "\x07", "\"", "\\"); any other value,
  // an ordinary path among them, stands in its line as it is.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  void set(std::string_view section, std::string_view key, std::string_view value);
  std::string text() const;

 private:
  std::vector<std::string> lines_;
};

inline constexpr int kRecentFileCount = 4;
inline constexpr const char* kIniFileName = "Tavrolin.ini";
inline constexpr const char* kRecentSection = "Recent File List";
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kPreviewPagesKey = "PreviewPages";

struct AppSettings {
  // Most recent first; an empty entry is an unused one.
  std::array<std::string, kRecentFileCount> recentFiles;
  int previewPages = 0;

  // Puts `path` at the head; a path already listed moves there, the oldest drops out.
  void addRecentFile(const std::string& path);
};

// $XDG_CONFIG_HOME/Tavrolin.ini, or ~/.config/Tavrolin.ini.
std::filesystem::path iniFilePath();

// A missing file gives the defaults. So does one that is no regular file (a FIFO would
// block, a link to /dev/zero never end), is larger than any ini file of ours, or cannot be
// read whole; `ignoredBecause`, when given, then says why.
AppSettings loadSettings(const std::filesystem::path& ini, std::string* ignoredBecause = nullptr);

// Writes each recent file from File1 on up to the first unused entry, and PreviewPages
// when it is not 0. Nothing to write leaves the file alone (and creates none). The new
// text replaces the old one in a single rename, so a failure never leaves half a file.
// A file that loadSettings would ignore is not rewritten. Returns false when the file was
// not written.
bool saveSettings(const std::filesystem::path& ini, const AppSettings& settings);

}  // namespace tav
