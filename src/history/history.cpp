#include "history/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <pwd.h>

#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"

namespace tav {
namespace {

using Json = nlohmann::ordered_json;  // amounts keep their order
namespace fs = std::filesystem;

constexpr int kFormatVersion = 1;
// A file larger than this was not written by us; it is not read at all.
constexpr std::uintmax_t kReadLimit = 2 * kMaxHistoryBytes;

const std::set<std::string, std::less<>> kKinds{kMakeChangesKind, kTypedRatingKind, kAdjustKind,
                                                kSetKind,         kImportKind,      kUndoKind};

std::string systemError() { return std::strerror(errno); }

// Text as JSON writes it; bytes that are not UTF-8 (a file name may hold any) become U+FFFD.
std::string jsonText(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

void appendNumber(std::string& out, std::int64_t n) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// FNV-1a, 64 bits: a stable name for a path of any bytes. The history's first line names
// the league, so that two paths of one name would be told apart.
std::string nameOf(const std::string& path) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char c : path) {
    h ^= c;
    h *= 0x100000001b3u;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(hex) + ".jsonl";
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) systemCalls().close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void syncFolder(const fs::path& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || systemCalls().fsync(dir.get()) != 0)
    throw HistoryError("cannot force " + folder.string() + " to the disk: " + systemError());
}

// The folder and any missing folder above it, each forced into its parent.
void makeFolder(const fs::path& folder) {
  struct stat st{};
  if (::stat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) throw HistoryError("cannot make " + folder.string() + ": " + std::strerror(ENOTDIR));
    return;
  }
  if (errno != ENOENT) throw HistoryError("cannot make " + folder.string() + ": " + systemError());
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) makeFolder(parent);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw HistoryError("cannot make " + folder.string() + ": " + systemError());
  syncFolder(parent.empty() ? fs::path(".") : parent);
}

bool writeAll(int fd, std::string_view bytes, off_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = systemCalls().pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool syncData(int fd) {
  while (systemCalls().fdatasync(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The history as it stands on the disk, read whole: it is small by construction.
struct Stored {
  bool exists = false;
  std::string bytes;
};

Stored readStored(const fs::path& path) {
  Stored stored;
  // No waiting on a pipe put in its place, and no following a link out of the folder.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) return stored;
    throw HistoryError("cannot open " + path.string() + ": " + systemError());
  }
  struct stat st{};
  if (systemCalls().fstat(fd.get(), &st) != 0) throw HistoryError("cannot read " + path.string() + ": " + systemError());
  if (!S_ISREG(st.st_mode)) throw HistoryError(path.string() + " is not a regular file, so not a change history");
  if (static_cast<std::uintmax_t>(st.st_size) > kReadLimit)
    throw HistoryError(path.string() + " is too large to be a change history");
  stored.exists = true;
  stored.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < stored.bytes.size()) {
    const ssize_t n = systemCalls().pread(fd.get(), stored.bytes.data() + got, stored.bytes.size() - got,
                                          static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw HistoryError("cannot read " + path.string() + ": " + systemError());
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  stored.bytes.resize(got);
  return stored;
}

std::string headerLine(const std::string& league) {
  return "{\"tavrolin_history\":" + std::to_string(kFormatVersion) + ",\"file\":" + jsonText(league) + "}\n";
}

// The complete lines of a history: a last line without its line break was cut short by a
// crash before it reached the disk, and the change it announced was never written.
struct Lines {
  std::string_view header;             // empty when not even the first line is whole
  std::vector<std::string_view> changes;
  std::size_t wholeBytes = 0;          // up to the end of the last whole line
};

Lines splitLines(std::string_view bytes) {
  Lines lines;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) break;
    const std::string_view line = bytes.substr(at, end - at);
    if (at == 0)
      lines.header = line;
    else
      lines.changes.push_back(line);
    at = end + 1;
  }
  lines.wholeBytes = at;
  return lines;
}

// Refuses a first line that is not this league's history header.
void checkHeader(std::string_view header, const std::string& league, const fs::path& path) {
  Json json;
  try {
    json = Json::parse(header);
  } catch (const Json::exception&) {
    throw HistoryError(path.string() + " is not a Tavrolin change history (its first line is not one)");
  }
  if (!json.is_object() || !json.contains("tavrolin_history") || !json["tavrolin_history"].is_number_integer())
    throw HistoryError(path.string() + " is not a Tavrolin change history (its first line is not one)");
  if (json["tavrolin_history"].get<std::int64_t>() != kFormatVersion)
    throw HistoryError(path.string() + " is a change history of another version of Tavrolin");
  if (!json.contains("file") || !json["file"].is_string() || jsonText(json["file"].get<std::string>()) != jsonText(league))
    throw HistoryError(path.string() + " is the history of another file (" +
                       (json.contains("file") && json["file"].is_string() ? json["file"].get<std::string>() : "?") +
                       "), not of " + league);
}

HistoryError tooLarge(std::uint64_t ratings) {
  return HistoryError("the change is too large to keep in the history (" + std::to_string(ratings) + " ratings)");
}

[[noreturn]] void damaged(const fs::path& path, std::size_t line, const std::string& what) {
  throw HistoryError(path.string() + " is damaged at line " + std::to_string(line) + " (" + what +
                     "); it cannot be trusted. Move it away to start a new history");
}

// The id that every change line begins with, read without parsing the rest.
std::optional<std::int64_t> leadingId(std::string_view line) {
  constexpr std::string_view prefix = "{\"id\":";
  if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::int64_t id = 0;
  const char* first = line.data() + prefix.size();
  const auto [end, ec] = std::from_chars(first, line.data() + line.size(), id);
  if (ec != std::errc() || end == first || end == line.data() + line.size() || *end != ',' || id < 1)
    return std::nullopt;
  return id;
}

std::int64_t integer(const Json& j, std::int64_t min, std::int64_t max, const char* what) {
  if (!j.is_number_integer()) throw std::invalid_argument(std::string(what) + " is not a whole number");
  const auto n = j.get<std::int64_t>();
  if (n < min || n > max) throw std::invalid_argument(std::string(what) + " is out of range");
  return n;
}

const Json& member(const Json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end()) throw std::invalid_argument(std::string("no \"") + key + "\"");
  return *it;
}

HistoryEntry parseEntry(std::string_view line, std::int64_t previousId) {
  const Json j = Json::parse(line);
  if (!j.is_object()) throw std::invalid_argument("not an object");
  HistoryEntry e;
  e.id = integer(member(j, "id"), previousId + 1, INT64_MAX, "\"id\" (counting up)");
  if (!member(j, "time").is_string() || !member(j, "source").is_string() || !member(j, "action").is_string())
    throw std::invalid_argument("\"time\", \"source\" and \"action\" must be texts");
  e.time = j["time"].get<std::string>();
  e.source = j["source"].get<std::string>();
  if (e.source != kSourceDesktop && e.source != kSourceCli) throw std::invalid_argument("unknown source");
  e.action.kind = j["action"].get<std::string>();
  if (!kKinds.contains(e.action.kind)) throw std::invalid_argument("unknown action");
  if (const auto it = j.find("positions"); it != j.end()) {
    if (!it->is_array()) throw std::invalid_argument("\"positions\" is not a list");
    for (const Json& p : *it) {
      if (!p.is_string()) throw std::invalid_argument("a position is not a text");
      e.action.positions.push_back(p.get<std::string>());
    }
  }
  if (const auto it = j.find("amounts"); it != j.end()) {
    if (!it->is_object()) throw std::invalid_argument("\"amounts\" is not an object");
    for (const auto& [name, value] : it->items())
      e.action.amounts.emplace_back(name, static_cast<int>(integer(value, INT16_MIN, INT16_MAX, "an amount")));
  }
  if (e.action.kind == kUndoKind) e.action.undoes = integer(member(j, "undoes"), 1, e.id - 1, "\"undoes\"");
  const Json& records = member(j, "changes");
  if (!records.is_array()) throw std::invalid_argument("\"changes\" is not a list");
  std::int64_t previousRecord = -1;
  for (const Json& r : records) {
    if (!r.is_array() || r.size() < 4 || (r.size() - 1) % 3 != 0)
      throw std::invalid_argument("a record's changes are not [record, slot, old, new, ...]");
    const auto index = integer(r[0], previousRecord + 1, kMaxRecordCount - 1, "a record (in order)");
    previousRecord = index;
    std::int64_t previousSlot = -1;
    for (std::size_t k = 1; k < r.size(); k += 3) {
      const auto slot = integer(r[k], previousSlot + 1, kRatingCount - 1, "a slot (in order)");
      previousSlot = slot;
      const auto oldValue = integer(r[k + 1], 0, 255, "an old value");
      const auto newValue = integer(r[k + 2], 0, 255, "a new value");
      if (oldValue == newValue) throw std::invalid_argument("a change that changes nothing");
      e.changes.push_back({static_cast<std::uint32_t>(index), static_cast<std::uint8_t>(slot),
                           static_cast<std::uint8_t>(oldValue), static_cast<std::uint8_t>(newValue)});
    }
  }
  // The counts stand in the line for a person to read; they must agree with the changes.
  if (integer(member(j, "players"), 0, INT64_MAX, "\"players\"") != static_cast<std::int64_t>(records.size()) ||
      integer(member(j, "ratings"), 0, INT64_MAX, "\"ratings\"") != static_cast<std::int64_t>(e.changes.size()))
    throw std::invalid_argument("\"players\" or \"ratings\" disagrees with the changes");
  return e;
}

// The records among changes in record order.
std::size_t playersIn(std::span<const RatingChange> changes) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < changes.size(); ++i)
    if (i == 0 || changes[i].record != changes[i - 1].record) ++n;
  return n;
}

std::string entryLine(std::int64_t id, const std::string& source, const ChangeAction& action,
                      std::span<const RatingChange> changes) {
  const std::size_t players = playersIn(changes);
  std::string out;
  out.reserve(256 + changes.size() * 9 + players * 8);
  out += "{\"id\":";
  appendNumber(out, id);
  out += ",\"time\":" + jsonText(utcNow()) + ",\"source\":" + jsonText(source) + ",\"action\":" + jsonText(action.kind);
  if (!action.positions.empty()) {
    out += ",\"positions\":[";
    for (std::size_t i = 0; i < action.positions.size(); ++i) out += (i ? "," : "") + jsonText(action.positions[i]);
    out += ']';
  }
  if (!action.amounts.empty()) {
    out += ",\"amounts\":{";
    for (std::size_t i = 0; i < action.amounts.size(); ++i) {
      out += (i ? "," : "") + jsonText(action.amounts[i].first) + ':';
      appendNumber(out, action.amounts[i].second);
    }
    out += '}';
  }
  if (action.kind == kUndoKind) {
    out += ",\"undoes\":";
    appendNumber(out, action.undoes);
  }
  out += ",\"players\":";
  appendNumber(out, static_cast<std::int64_t>(players));
  out += ",\"ratings\":";
  appendNumber(out, static_cast<std::int64_t>(changes.size()));
  out += ",\"changes\":[";
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const RatingChange& c = changes[i];
    if (i == 0 || c.record != changes[i - 1].record) {
      out += i == 0 ? "[" : "],[";
      appendNumber(out, c.record);
    }
    for (const int n : {int{c.slot}, int{c.oldValue}, int{c.newValue}}) {
      out += ',';
      appendNumber(out, n);
    }
  }
  out += changes.empty() ? "]}\n" : "]]}\n";
  return out;
}

// Writes the whole history anew beside the old one and renames it over it, so that a crash
// leaves the one or the other, never a mixture.
void writeAnew(const fs::path& path, const std::string& content) {
  const fs::path temporary = path.string() + ".new";
  {
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) throw HistoryError("cannot write " + temporary.string() + ": " + systemError());
    if (!writeAll(fd.get(), content, 0) || !syncData(fd.get())) {
      const std::string why = systemError();
      ::unlink(temporary.c_str());
      throw HistoryError("cannot write " + temporary.string() + ": " + why);
    }
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = systemError();
    ::unlink(temporary.c_str());
    throw HistoryError("cannot write " + path.string() + ": " + why);
  }
  syncFolder(path.parent_path());
}

}  // namespace

std::size_t HistoryEntry::players() const { return playersIn(changes); }

std::string HistoryEntry::describe() const {
  std::string text = action.kind;
  if (action.kind == kUndoKind) return text + " of " + std::to_string(action.undoes);
  for (std::size_t i = 0; i < action.positions.size(); ++i) text += (i ? "," : " ") + action.positions[i];
  for (const auto& [name, value] : action.amounts) text += ' ' + name + '=' + std::to_string(value);
  return text;
}

std::set<std::int64_t> undoneChanges(std::span<const HistoryEntry> entries) {
  // Newest first, so that whether an undo is undone itself is settled before it counts.
  std::set<std::int64_t> undone;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->action.kind == kUndoKind && !undone.contains(it->id)) undone.insert(it->action.undoes);
  return undone;
}

fs::path historyFolder() {
  // A relative XDG_STATE_HOME is no place to keep anything: it counts as unset.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') return fs::path(state) / "tavrolin";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') throw HistoryError("there is no home folder to keep it in (set XDG_STATE_HOME)");
  return fs::path(home) / ".local" / "state" / "tavrolin";
}

ChangeHistory::ChangeHistory(const std::string& leaguePath) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(leaguePath, ec);
  if (ec) throw HistoryError("cannot find the league " + leaguePath + ": " + ec.message());
  league_ = canonical.string();
  path_ = historyFolder() / nameOf(league_);
}

std::vector<HistoryEntry> ChangeHistory::read() const {
  const Stored stored = readStored(path_);
  const Lines lines = splitLines(stored.bytes);
  std::vector<HistoryEntry> entries;
  if (lines.header.empty() && lines.wholeBytes == 0) return entries;  // none yet, or its making was cut short
  checkHeader(lines.header, league_, path_);
  entries.reserve(lines.changes.size());
  for (std::size_t i = 0; i < lines.changes.size(); ++i) {
    try {
      entries.push_back(parseEntry(lines.changes[i], entries.empty() ? 0 : entries.back().id));
    } catch (const std::exception& e) {
      damaged(path_, i + 2, e.what());
    }
  }
  if (entries.size() > kKeptChanges)
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kKeptChanges));
  return entries;
}

std::int64_t ChangeHistory::append(const std::string& source, const ChangeAction& action,
                                   std::span<const RatingChange> changes) {
  std::vector<RatingChange> sorted;
  const auto byPlace = [](const RatingChange& a, const RatingChange& b) {
    return std::tie(a.record, a.slot) < std::tie(b.record, b.slot);
  };
  if (!std::is_sorted(changes.begin(), changes.end(), byPlace)) {
    sorted.assign(changes.begin(), changes.end());
    std::sort(sorted.begin(), sorted.end(), byPlace);
    changes = sorted;
  }

  const fs::path folder = path_.parent_path();
  makeFolder(folder);
  const Stored stored = readStored(path_);
  const Lines lines = splitLines(stored.bytes);
  const bool fresh = lines.header.empty() && lines.wholeBytes == 0;
  if (!fresh) checkHeader(lines.header, league_, path_);
  // Only the ids are read here, to count on from the last; reading checks the rest.
  std::int64_t lastId = 0;
  for (std::size_t i = 0; i < lines.changes.size(); ++i) {
    const auto id = leadingId(lines.changes[i]);
    if (!id || *id <= lastId) damaged(path_, i + 2, "no id counting up");
    lastId = *id;
  }

  const std::int64_t id = lastId + 1;
  const std::string line = entryLine(id, source, action, changes);
  const std::string header = headerLine(league_);
  if (header.size() + line.size() > kMaxHistoryBytes) throw tooLarge(changes.size());

  if (fresh || lines.changes.size() + 1 > kKeptChanges + kChangeSlack ||
      lines.wholeBytes + line.size() > kMaxHistoryBytes) {
    // The newest changes that fit, the new one among them, and nothing older.
    std::size_t keep = 0;
    std::uintmax_t bytes = header.size() + line.size();
    while (keep < lines.changes.size() && keep + 1 < kKeptChanges) {
      const std::string_view older = lines.changes[lines.changes.size() - 1 - keep];
      if (bytes + older.size() + 1 > kTrimmedBytes) break;
      bytes += older.size() + 1;
      ++keep;
    }
    std::string content = header;
    content.reserve(bytes);
    for (std::size_t i = lines.changes.size() - keep; i < lines.changes.size(); ++i)
      content.append(lines.changes[i]).push_back('\n');
    content += line;
    writeAnew(path_, content);
    return id;
  }

  Fd fd(::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) throw HistoryError("cannot write " + path_.string() + ": " + systemError());
  const auto end = static_cast<off_t>(lines.wholeBytes);
  // A last line cut short goes first: the change it announced never began.
  if ((stored.bytes.size() > lines.wholeBytes && systemCalls().ftruncate(fd.get(), end) != 0) ||
      !writeAll(fd.get(), line, end) || !syncData(fd.get())) {
    const std::string why = systemError();
    // Taken back, so that the history never announces a change that is then not made.
    systemCalls().ftruncate(fd.get(), end);
    throw HistoryError("cannot write " + path_.string() + ": " + why);
  }
  return id;
}

ChangeRecorder recordInHistory(std::string leaguePath, std::string source, ChangeAction action,
                               std::function<void(const HistoryError&)> notRecorded) {
  return {.beforeWrite = [leaguePath = std::move(leaguePath), source = std::move(source), action = std::move(action),
           notRecorded = std::move(notRecorded)](const ChangeList& list) {
    if (list.empty()) return;
    try {
      if (!list.complete()) throw tooLarge(list.count());
      ChangeHistory(leaguePath).append(source, action, list.changes());
    } catch (const HistoryError& e) {
      if (!notRecorded) throw;
      notRecorded(e);
    }
  }};
}

}  // namespace tav
