#include "history/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <pwd.h>

#include "playerfile/player_file.h"
#include "playerfile/regular_file.h"
#include "playerfile/system_calls.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

// A file larger than this was not written by us; it is not read at all.
constexpr std::uintmax_t kReadLimit = 2 * kMaxHistoryBytes;
// What a history is read by at a time.
constexpr std::size_t kBlock = 64 * 1024;

std::string systemError() { return std::strerror(errno); }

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
  try {
    syncFolder(parent.empty() ? fs::path(".") : parent);
  } catch (const FileError& e) {
    throw HistoryError(e.what());
  }
}

// Opens the history; -1 when there is none. No waiting on a pipe put in its place, and no
// following a link out of the folder.
int openHistory(const fs::path& path, int access) {
  std::uint64_t size = 0;
  FileProblem problem;
  const int fd = openRegularFile(path, access | O_NOFOLLOW, size, problem);
  if (problem.kind == FileProblem::Missing) return -1;
  if (problem.kind == FileProblem::Directory || problem.kind == FileProblem::NotRegular)
    throw HistoryError(path.string() + " is not a regular file, so not a change history");
  if (problem) throw HistoryError(path.string() + ": " + problem.describe("a change history"));
  if (size > kReadLimit) {
    systemCalls().close(fd);
    throw HistoryError(path.string() + " is too large to be a change history");
  }
  return fd;
}

// A file read a line at a time: no more than its longest line and a block are held. Reading
// heads only, a line longer than a block is given by its first block: enough to know the
// line, and no more memory than a block whatever its length.
class LineReader {
 public:
  LineReader(int fd, const fs::path& path, bool headsOnly) : fd_(fd), path_(path), headsOnly_(headsOnly) {}

  // The next whole line, without its line break, and where it begins; false at the end. A
  // last line without its line break is no whole line.
  bool next(std::string_view& line, std::uint64_t& at) {
    std::size_t searchFrom = next_;
    for (;;) {
      const char* found = static_cast<const char*>(std::memchr(buffer_.data() + searchFrom, '\n', size_ - searchFrom));
      if (found) {
        const auto end = static_cast<std::size_t>(found - buffer_.data());
        line = skipping_ ? std::string_view(head_) : std::string_view(buffer_.data() + next_, end - next_);
        at = skipping_ ? headAt_ : bufferAt_ + next_;
        next_ = end + 1;
        skipping_ = false;
        return true;
      }
      if (ended_) return false;
      if (headsOnly_ && size_ - next_ >= kBlock) {
        if (!skipping_) {  // the head is kept; the rest of the line is only looked through
          head_.assign(buffer_.data() + next_, kBlock);
          headAt_ = bufferAt_ + next_;
          skipping_ = true;
        }
        next_ = size_;
      }
      // The part of a line read so far moves to the front; the buffer grows only for a longer line.
      std::memmove(buffer_.data(), buffer_.data() + next_, size_ - next_);
      bufferAt_ += next_;
      size_ -= next_;
      next_ = 0;
      searchFrom = size_;
      if (buffer_.size() < size_ + kBlock) buffer_.resize(size_ + kBlock);
      const ssize_t n = readFully(fd_, buffer_.data() + size_, kBlock, static_cast<off_t>(bufferAt_ + size_));
      if (n < 0) throw HistoryError("cannot read " + path_.string() + ": " + systemError());
      size_ += static_cast<std::size_t>(n);
      ended_ = static_cast<std::size_t>(n) < kBlock;
    }
  }
  // Where the last whole line given ends.
  std::uint64_t wholeBytes() const { return bufferAt_ + next_; }

 private:
  int fd_;
  const fs::path& path_;
  bool headsOnly_;
  std::vector<char> buffer_;
  std::size_t size_ = 0;        // bytes held
  std::uint64_t bufferAt_ = 0;  // where in the file the buffer begins
  std::size_t next_ = 0;        // where the next line begins in the buffer
  bool ended_ = false;
  bool skipping_ = false;  // through a long line whose head alone is kept
  std::string head_;
  std::uint64_t headAt_ = 0;
};

// How a history stood when this process last wrote it, so that its next append (the desktop
// program makes many) reads it again only when another program has written it since: then
// its file, length or times of change differ.
struct Known {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  std::int64_t lastId = 0;
  std::vector<std::uint64_t> starts;  // where each change's line begins
};

std::map<fs::path, Known>& known() {
  static std::map<fs::path, Known> histories;
  return histories;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

const Known* knownAs(const fs::path& path, int fd) {
  const auto it = known().find(path);
  struct stat st{};
  if (it == known().end() || systemCalls().fstat(fd, &st) != 0) return nullptr;
  const Known& k = it->second;
  const bool same = k.device == st.st_dev && k.inode == st.st_ino && k.size == st.st_size &&
                    sameTime(k.modified, st.st_mtim) && sameTime(k.changed, st.st_ctim);
  return same ? &k : nullptr;
}

void remember(const fs::path& path, std::int64_t lastId, std::vector<std::uint64_t> starts) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    known().erase(path);
    return;
  }
  known()[path] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, lastId, std::move(starts)};
}

HistoryError tooLarge(const std::string& ratings) {
  return HistoryError("the change is too large to keep in the history (" + ratings + " ratings)");
}

[[noreturn]] void damaged(const fs::path& path, std::size_t line, const std::string& what) {
  throw HistoryError(path.string() + " is damaged at line " + std::to_string(line) + " (" + what +
                     "); it cannot be trusted. Move it away to start a new history");
}

// Copies the bytes from `from` to `to` of one file to the end of another.
bool copyRange(int in, std::uint64_t from, std::uint64_t to, int out, std::uint64_t at) {
  std::vector<char> block(kBlock);
  while (from < to) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, to - from));
    const ssize_t n = readFully(in, block.data(), want, static_cast<off_t>(from));
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < want) {
      errno = EIO;  // shorter than it was a moment ago: no one else writes it
      return false;
    }
    if (writeFully(out, block.data(), want, static_cast<off_t>(at)) < want) return false;
    from += want;
    at += want;
  }
  return true;
}

}  // namespace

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

std::optional<std::uint64_t> ChangeHistory::scan(int fd, const LineSink& each, bool headsOnly) const {
  LineReader lines(fd, path_, headsOnly);
  std::string_view line;
  std::uint64_t at = 0;
  if (!lines.next(line, at)) return std::nullopt;  // none yet, or its making was cut short
  const auto header = parseHeader(line);
  if (!header) throw HistoryError(path_.string() + " is not a Tavrolin change history (its first line is not one)");
  if (header->version != kHistoryVersion)
    throw HistoryError(path_.string() + " is a change history of another version of Tavrolin");
  if (headerLine(header->file) != headerLine(league_))
    throw HistoryError(path_.string() + " is the history of another file (" +
                       (header->file.empty() ? "?" : header->file) + "), not of " + league_);
  for (std::size_t number = 2; lines.next(line, at); ++number) each(line, number, at);
  return lines.wholeBytes();
}

HistoryEntry ChangeHistory::parse(std::string_view line, std::size_t number, std::int64_t previousId,
                                  bool listChanges) const {
  try {
    return parseEntry(line, previousId, listChanges);
  } catch (const std::invalid_argument& e) {
    damaged(path_, number, e.what());
  }
}

std::vector<HistoryEntry> ChangeHistory::read(Changes changes) const {
  std::vector<HistoryEntry> entries;
  const FileDescriptor fd(openHistory(path_, O_RDONLY));
  if (fd.get() < 0) return entries;
  scan(fd.get(), [&](std::string_view line, std::size_t number, std::uint64_t) {
    entries.push_back(parse(line, number, entries.empty() ? 0 : entries.back().id, changes == Changes::Listed));
    if (entries.size() > kKeptChanges) entries.erase(entries.begin());
  });
  return entries;
}

std::optional<HistoryEntry> ChangeHistory::find(std::int64_t id) const {
  std::optional<HistoryEntry> found;
  const FileDescriptor fd(openHistory(path_, O_RDONLY));
  if (fd.get() < 0) return found;
  std::int64_t previousId = 0;
  std::size_t count = 0, foundAt = 0;
  // Every line is read, so that a history damaged anywhere is never trusted.
  scan(fd.get(), [&](std::string_view line, std::size_t number, std::uint64_t) {
    HistoryEntry e = parse(line, number, previousId, leadingId(line) == id);
    if (e.id == id && e.changes.empty() && e.ratings > 0) e = parse(line, number, previousId, true);
    previousId = e.id;
    ++count;
    if (e.id == id) {
      found = std::move(e);
      foundAt = count;
    }
  });
  if (found && count - foundAt >= kKeptChanges) found.reset();  // older than the changes kept
  return found;
}

std::int64_t ChangeHistory::append(const std::string& source, const ChangeAction& action,
                                   std::span<const RatingChange> changes) {
  std::vector<RatingChange> sorted;
  if (!std::is_sorted(changes.begin(), changes.end(), inFileOrder)) {
    sorted.assign(changes.begin(), changes.end());
    std::sort(sorted.begin(), sorted.end(), inFileOrder);
    changes = sorted;
  }
  HistoryEntry entry;
  entry.time = utcNow();
  entry.source = source;
  entry.action = action;

  makeFolder(path_.parent_path());
  const FileDescriptor fd(openHistory(path_, O_RDWR));
  // Where each change's line begins; only the ids are read here, to count on from the last.
  std::vector<std::uint64_t> starts;
  std::optional<std::uint64_t> whole;
  if (const Known* k = fd.get() < 0 ? nullptr : knownAs(path_, fd.get())) {
    starts = k->starts;
    whole = k->size;
    entry.id = k->lastId;
  } else if (fd.get() >= 0) {
    whole = scan(
        fd.get(),
        [&](std::string_view line, std::size_t number, std::uint64_t at) {
          const auto id = leadingId(line);
          if (!id || *id <= entry.id) damaged(path_, number, "no id counting up");
          entry.id = *id;
          starts.push_back(at);
        },
        true);
  }
  known().erase(path_);  // until this append is made
  ++entry.id;
  const std::string line = entryLine(entry, changes);
  const std::string header = headerLine(league_);
  if (header.size() + line.size() > kMaxHistoryBytes) throw tooLarge(std::to_string(changes.size()));

  if (!whole || starts.size() + 1 > kKeptChanges + kChangeSlack || *whole + line.size() > kMaxHistoryBytes) {
    // The newest changes that fit, the new one among them, and nothing older.
    std::size_t keep = 0;
    std::uint64_t bytes = header.size() + line.size();
    while (keep < starts.size() && keep + 1 < kKeptChanges) {
      const std::uint64_t older = (keep == 0 ? *whole : starts[starts.size() - keep]) - starts[starts.size() - 1 - keep];
      if (bytes + older > kTrimmedBytes) break;
      bytes += older;
      ++keep;
    }
    const std::uint64_t from = keep == 0 ? 0 : starts[starts.size() - keep];
    try {
      replaceFile(path_, [&](int out) {
        return writeFully(out, header.data(), header.size(), 0) == header.size() &&
               (keep == 0 || copyRange(fd.get(), from, *whole, out, header.size())) &&
               writeFully(out, line.data(), line.size(), static_cast<off_t>(bytes - line.size())) == line.size();
      });
    } catch (const FileError& e) {
      throw HistoryError(e.what());
    }
    std::vector<std::uint64_t> kept;
    for (std::size_t i = starts.size() - keep; i < starts.size(); ++i) kept.push_back(starts[i] - from + header.size());
    kept.push_back(bytes - line.size());
    remember(path_, entry.id, std::move(kept));
    return entry.id;
  }

  // A last line cut short goes first: the change it announced never began.
  const auto end = static_cast<off_t>(*whole);
  struct stat st{};
  if ((systemCalls().fstat(fd.get(), &st) == 0 && st.st_size > end && systemCalls().ftruncate(fd.get(), end) != 0) ||
      writeFully(fd.get(), line.data(), line.size(), end) < line.size() || !syncData(fd.get())) {
    const std::string why = systemError();
    // Taken back, so that the history never announces a change that is then not made.
    systemCalls().ftruncate(fd.get(), end);
    throw HistoryError("cannot write " + path_.string() + ": " + why);
  }
  starts.push_back(*whole);
  remember(path_, entry.id, std::move(starts));
  return entry.id;
}

ChangeRecorder recordInHistory(std::string leaguePath, std::string source, ChangeAction action,
                               std::function<void(const HistoryError&)> notRecorded) {
  return {.beforeWrite = [leaguePath = std::move(leaguePath), source = std::move(source), action = std::move(action),
                          notRecorded = std::move(notRecorded)](const ChangeList& list) {
    if (list.empty()) return;
    try {
      if (!list.complete()) throw tooLarge("more than " + std::to_string(list.count()));
      ChangeHistory(leaguePath).append(source, action, list.changes());
    } catch (const HistoryError& e) {
      if (!notRecorded) throw;
      notRecorded(e);
    }
  }};
}

}  // namespace tav
