#include "app/ini_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "playerfile/regular_file.h"

namespace tav {
namespace {

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The section a "[name]" line opens, if it is one.
std::optional<std::string_view> sectionOf(std::string_view line) {
  line = trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trim(line.substr(1, close - 1));
}

bool isComment(std::string_view line) {
  line = trim(line);
  return !line.empty() && line.front() == ';';
}

// The key of a "key=value" line, if it is one.
std::optional<std::string_view> keyOf(std::string_view line) {
  if (isComment(line) || sectionOf(line)) return std::nullopt;
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return trim(line.substr(0, eq));
}

// Like the profile reader of old: optional sign and leading digits, anything else 0.
int parseProfileInt(std::string_view text) {
  long value = 0;
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > 1'000'000'000) break;
  }
  return static_cast<int>(negative ? -value : value);
}

// A value goes into its line as it is unless the line could not carry it: a control
// character (a line break would start a new entry), a blank or tab at either end (the
// reader trims them) or a leading double quote. Such a value is written as quoted text
// with C escapes, which the reader turns back into the value exactly.
bool needsQuotes(std::string_view value) {
  if (value.empty()) return false;
  if (value.front() == '"' || value.front() == ' ' || value.back() == ' ') return true;
  return std::ranges::any_of(value, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string quoted(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\x";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of quoted text; nothing when the text is not exactly that.
std::optional<std::string> unquoted(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') return std::nullopt;
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        const int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
  bool inSection = false;
  for (const auto& line : lines_) {
    if (auto s = sectionOf(line)) {
      // The first section of that name holds the entries.
      if (inSection) return std::nullopt;
      inSection = sameName(*s, section);
      continue;
    }
    if (!inSection) continue;
    if (auto k = keyOf(line); k && sameName(*k, key)) {
      const std::string_view value = trim(std::string_view(line).substr(line.find('=') + 1));
      return unquoted(value).value_or(std::string(value));
    }
  }
  return std::nullopt;
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string entry = std::string(key) + "=" + (needsQuotes(value) ? quoted(value) : std::string(value));
  std::optional<std::size_t> sectionLine;
  std::size_t lastEntry = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (auto s = sectionOf(lines_[i])) {
      if (sectionLine) break;
      if (sameName(*s, section)) sectionLine = lastEntry = i;
      continue;
    }
    if (!sectionLine) continue;
    if (!trim(lines_[i]).empty()) lastEntry = i;
    if (auto k = keyOf(lines_[i]); k && sameName(*k, key)) {
      lines_[i] = entry;
      return;
    }
  }
  if (sectionLine) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), entry);
    return;
  }
  if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
  lines_.push_back("[" + std::string(section) + "]");
  lines_.push_back(entry);
}

std::string IniFile::text() const {
  std::string out;
  for (const auto& line : lines_) out += line + "\n";
  return out;
}

void AppSettings::addRecentFile(const std::string& path) {
  auto end = recentFiles.end() - 1;  // the oldest drops out unless the path is already listed
  if (auto it = std::find(recentFiles.begin(), recentFiles.end(), path); it != recentFiles.end()) end = it;
  std::move_backward(recentFiles.begin(), end, end + 1);
  recentFiles.front() = path;
}

std::filesystem::path iniFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / kIniFileName;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".config" / kIniFileName;
}

namespace {

// Far more than our entries and any other program's ever take; what a link to /dev/zero or
// a huge file put in its place can cost.
constexpr std::uint64_t kMaxIniBytes = 1u << 20;

// The ini file's text, read whole or not at all; no file there is no problem and no text.
FileText readIni(const std::filesystem::path& ini) {
  FileText text = readRegularFile(ini.string(), kMaxIniBytes);
  if (text.problem.kind == FileProblem::Missing) text.problem = {};
  return text;
}

std::string recentKey(int i) { return "File" + std::to_string(i + 1); }

}  // namespace

AppSettings loadSettings(const std::filesystem::path& ini, std::string* ignoredBecause) {
  AppSettings settings;
  const FileText text = readIni(ini);
  if (text.problem) {
    if (ignoredBecause)
      *ignoredBecause = ini.string() + ": " + text.problem.describe("an ini file") +
                        "; its settings are ignored and it is not rewritten";
    return settings;
  }
  const IniFile file(text.bytes);
  for (int i = 0; i < kRecentFileCount; ++i)
    settings.recentFiles[static_cast<std::size_t>(i)] = file.get(kRecentSection, recentKey(i)).value_or("");
  settings.previewPages = parseProfileInt(file.get(kSettingsSection, kPreviewPagesKey).value_or(""));
  return settings;
}

bool saveSettings(const std::filesystem::path& ini, const AppSettings& settings) {
  int recentToWrite = 0;
  while (recentToWrite < kRecentFileCount && !settings.recentFiles[static_cast<std::size_t>(recentToWrite)].empty())
    ++recentToWrite;
  if (recentToWrite == 0 && settings.previewPages == 0) return true;

  // Rewriting a file that could not be read whole would lose what the rest of it holds.
  const FileText old = readIni(ini);
  if (old.problem) return false;
  IniFile file(old.bytes);
  for (int i = 0; i < recentToWrite; ++i)
    file.set(kRecentSection, recentKey(i), settings.recentFiles[static_cast<std::size_t>(i)]);
  if (settings.previewPages != 0) file.set(kSettingsSection, kPreviewPagesKey, std::to_string(settings.previewPages));

  std::error_code ec;
  if (ini.has_parent_path()) std::filesystem::create_directories(ini.parent_path(), ec);
  const auto temp = std::filesystem::path(ini).concat(".tmp" + std::to_string(::getpid()));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << file.text();
    out.close();  // some file systems report a failed write only when the file is closed
    if (out.fail()) {
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, ini, ec);
  if (!ec) return true;
  std::filesystem::remove(temp, ec);
  return false;
}

}  // namespace tav
