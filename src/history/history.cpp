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
#include <memory>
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

// A folder that another user owns, or that others may write in, may hold a history they
// planted: nothing in it is trusted. None yet holds nothing to trust.
void checkFolder(const fs::path& folder) {
  struct stat st{};
  if (::stat(folder.c_str(), &st) != 0) return;
  const bool others = st.st_uid != ::geteuid();
  if (others || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    throw HistoryUntrusted(folder.string() + (others ? " belongs to another user" : " may be written by other users") +
                           ", so the change histories in it cannot be trusted; make it your own, writable by you alone, "
                           "or set XDG_STATE_HOME to another folder");
}

// Opens the history; -1 when there is none. No waiting on a pipe put in its place, and no
// following a link out of the folder.
int openHistory(const fs::path& path, int access) {
  std::uint64_t size = 0;
  FileProblem problem;
  const int fd = openRegularFile(path, access | O_NOFOLLOW, size, problem);
  if (problem.kind == FileProblem::Missing) return -1;
  if (problem.kind == FileProblem::Directory || problem.kind == FileProblem::NotRegular)
    throw HistoryUntrusted(path.string() + " is not a regular file, so not a change history");
  if (problem) throw HistoryError(path.string() + ": " + problem.describe("a change history"));
  if (size > kReadLimit) {
    systemCalls().close(fd);
    throw HistoryUntrusted(path.string() + " is too large to be a change history");
  }
  return fd;
}

// A file read a line at a time: no more than its longest line and a block are held.
class LineReader {
 public:
  LineReader(int fd, const fs::path& path) : fd_(fd), path_(path) {}

  // The next whole line, without its line break, and where it begins; false at the end. A
  // last line without its line break is no whole line.
  bool next(std::string_view& line, std::uint64_t& at) {
    std::size_t searchFrom = next_;
    for (;;) {
      const char* found = static_cast<const char*>(std::memchr(buffer_.data() + searchFrom, '\n', size_ - searchFrom));
      if (found) {
        const auto end = static_cast<std::size_t>(found - buffer_.data());
        line = std::string_view(buffer_.data() + next_, end - next_);
        at = bufferAt_ + next_;
        next_ = end + 1;
        return true;
      }
      if (ended_) return false;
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
  std::vector<char> buffer_;
  std::size_t size_ = 0;        // bytes held
  std::uint64_t bufferAt_ = 0;  // where in the file the buffer begins
  std::size_t next_ = 0;        // where the next line begins in the buffer
  bool ended_ = false;
};

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The same file with the same length and times of change: no one has written it in between.
bool unchanged(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
         sameTime(a.st_ctim, b.st_ctim);
}

}  // namespace

struct ChangeHistory::Layout {
  struct Line {
    std::uint64_t at;  // where it begins
    std::int64_t id;
  };
  std::optional<std::uint64_t> whole;  // where the whole lines end; nothing when there is no history yet
  std::vector<Line> lines;             // each change's, oldest first

  std::int64_t lastId() const { return lines.empty() ? 0 : lines.back().id; }
};

namespace {

// How each history stood when this process last read it whole or wrote it, so that its next
// append (the desktop program makes many) reads it again only when another program has
// written it since: then its file, length or times of change differ.
struct Known {
  struct stat status;
  ChangeHistory::Layout layout;
};

std::map<fs::path, Known>& known() {
  static std::map<fs::path, Known> histories;
  return histories;
}

const ChangeHistory::Layout* knownAs(const fs::path& path, int fd) {
  const auto it = known().find(path);
  struct stat st{};
  if (it == known().end() || systemCalls().fstat(fd, &st) != 0) return nullptr;
  return unchanged(it->second.status, st) ? &it->second.layout : nullptr;
}

// After this process wrote the history open on `fd` into `layout`.
void remember(const fs::path& path, int fd, ChangeHistory::Layout layout) {
  struct stat st{};
  if (systemCalls().fstat(fd, &st) != 0) {
    known().erase(path);
    return;
  }
  known()[path] = {st, std::move(layout)};
}

HistoryError tooLarge(const std::string& ratings) {
  return HistoryError("the change is too large to keep in the history (" + ratings + " ratings)");
}

[[noreturn]] void damaged(const fs::path& path, std::size_t line, const std::string& what) {
  throw HistoryUntrusted(path.string() + " is damaged at line " + std::to_string(line) + " (" + what +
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

bool isHistoryFolder(const fs::path& folder) {
  struct stat histories{}, st{};
  try {
    return ::stat(historyFolder().c_str(), &histories) == 0 && ::stat(folder.c_str(), &st) == 0 &&
           st.st_dev == histories.st_dev && st.st_ino == histories.st_ino;
  } catch (const HistoryError&) {
    return false;  // no home: no histories
  }
}

bool isHistoryFile(const struct stat& file) {
  std::error_code ec;
  fs::directory_iterator it;
  try {
    it = fs::directory_iterator(historyFolder(), ec);
  } catch (const HistoryError&) {
    return false;
  }
  struct stat st{};
  for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    if (::lstat(it->path().c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) return true;
  return false;
}

ChangeHistory::ChangeHistory(const std::string& leaguePath) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(leaguePath, ec);
  if (ec) throw HistoryError("cannot find the league " + leaguePath + ": " + ec.message());
  league_ = canonical.string();
  path_ = historyFolder() / nameOf(league_);
}

std::optional<std::uint64_t> ChangeHistory::scan(int fd, const LineSink& each) const {
  LineReader lines(fd, path_);
  std::string_view line;
  std::uint64_t at = 0;
  if (!lines.next(line, at)) return std::nullopt;  // none yet, or its making was cut short
  const auto header = parseHeader(line);
  if (!header) throw HistoryUntrusted(path_.string() + " is not a Tavrolin change history (its first line is not one)");
  if (header->version != kHistoryVersion)
    throw HistoryUntrusted(path_.string() + " is a change history of another version of Tavrolin");
  if (headerLine(header->file) != headerLine(league_))
    throw HistoryUntrusted(path_.string() + " is the history of another file (" +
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

ChangeHistory::Layout ChangeHistory::readWhole(int fd, const std::function<bool(std::optional<std::int64_t>)>& listed,
                                               const EntrySink& each) const {
  struct stat before{}, after{};
  const bool measured = systemCalls().fstat(fd, &before) == 0;
  Layout layout;
  layout.whole = scan(fd, [&](std::string_view line, std::size_t number, std::uint64_t at) {
    HistoryEntry e = parse(line, number, layout.lastId(), listed && listed(leadingId(line)));
    layout.lines.push_back({at, e.id});
    if (each) each(std::move(e));
  });
  if (measured && systemCalls().fstat(fd, &after) == 0 && unchanged(before, after)) known()[path_] = {before, layout};
  return layout;
}

ChangeHistory::Layout ChangeHistory::trusted(int fd) const {
  if (const Layout* layout = knownAs(path_, fd)) return *layout;
  return readWhole(fd, {}, {});
}

std::vector<HistoryEntry> ChangeHistory::read(Changes changes) const {
  std::vector<HistoryEntry> entries;
  checkFolder(path_.parent_path());
  const FileDescriptor fd(openHistory(path_, O_RDONLY));
  if (fd.get() < 0) return entries;
  readWhole(
      fd.get(), [&](std::optional<std::int64_t>) { return changes == Changes::Listed; },
      [&](HistoryEntry&& e) {
        entries.push_back(std::move(e));
        if (entries.size() > kKeptChanges) entries.erase(entries.begin());
      });
  return entries;
}

std::optional<HistoryEntry> ChangeHistory::find(std::int64_t id) const {
  std::optional<HistoryEntry> found;
  checkFolder(path_.parent_path());
  const FileDescriptor fd(openHistory(path_, O_RDONLY));
  if (fd.get() < 0) return found;
  // Read whole and trusted already: only the change's own line is read again.
  if (const Layout* layout = knownAs(path_, fd.get())) {
    const auto& lines = layout->lines;
    const auto it = std::find_if(lines.begin(), lines.end(), [id](const Layout::Line& l) { return l.id == id; });
    if (it == lines.end() || lines.end() - it > static_cast<std::ptrdiff_t>(kKeptChanges)) return found;
    const std::uint64_t end = it + 1 == lines.end() ? *layout->whole : (it + 1)->at;
    std::string line(static_cast<std::size_t>(end - it->at), '\0');
    if (readFully(fd.get(), line.data(), line.size(), static_cast<off_t>(it->at)) != static_cast<ssize_t>(line.size()))
      throw HistoryError("cannot read " + path_.string() + ": " + systemError());
    line.pop_back();  // its line break
    found = parse(line, static_cast<std::size_t>(it - lines.begin()) + 2, it == lines.begin() ? 0 : (it - 1)->id, true);
    return found;
  }
  std::size_t count = 0, foundAt = 0;
  // Every line is read, so that a history damaged anywhere is never trusted.
  readWhole(
      fd.get(), [id](std::optional<std::int64_t> leading) { return !leading || *leading == id; },
      [&](HistoryEntry&& e) {
        ++count;
        if (e.id != id) return;
        found = std::move(e);
        foundAt = count;
      });
  if (found && count - foundAt >= kKeptChanges) found.reset();  // older than the changes kept
  return found;
}

void ChangeHistory::prepare() const {
  const fs::path folder = path_.parent_path();
  makeFolder(folder);
  checkFolder(folder);
  const FileDescriptor fd(openHistory(path_, O_RDWR));
  if (fd.get() >= 0) {
    trusted(fd.get());
  } else if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    throw HistoryError("cannot write in " + folder.string() + ": " + systemError());
  }
}

Recorded ChangeHistory::append(const std::string& source, const ChangeAction& action,
                               std::span<const RatingChange> changes) {
  std::vector<RatingChange> sorted;
  if (!std::is_sorted(changes.begin(), changes.end(), inFileOrder)) {
    sorted.assign(changes.begin(), changes.end());
    std::sort(sorted.begin(), sorted.end(), inFileOrder);
    changes = sorted;
  }
  Recorded recorded;
  HistoryEntry& entry = recorded.entry;
  entry.time = utcNow();
  entry.source = source;
  entry.action = action;

  const fs::path folder = path_.parent_path();
  makeFolder(folder);
  checkFolder(folder);
  // A new history whose writing was cut off before its rename: only a writer, holding the
  // league's lock, may know that no one is writing it.
  ::unlink((path_.string() + ".new").c_str());
  std::optional<FileDescriptor> fd(std::in_place, openHistory(path_, O_RDWR));
  Layout layout = fd->get() < 0 ? Layout{} : trusted(fd->get());
  known().erase(path_);  // until this append is made
  if (layout.lastId() >= kMaxChangeId)
    throw HistoryUntrusted(path_.string() + " has used up the ids of its changes; move it away to start a new history");
  entry.id = layout.lastId() + 1;
  const std::string line = entryLine(entry, changes);
  const std::string header = headerLine(league_);
  if (header.size() + line.size() > kMaxHistoryBytes) throw tooLarge(std::to_string(changes.size()));

  const std::size_t count = layout.lines.size();
  const bool trim =
      !layout.whole || count + 1 > kKeptChanges + kChangeSlack || *layout.whole + line.size() > kMaxHistoryBytes;
  // The older changes that stay: all of them, or, when the history is written anew, the
  // newest that fit beside this one.
  std::size_t kept = count;
  if (trim) {
    std::uint64_t bytes = header.size() + line.size();
    for (kept = 0; kept < count && kept + 1 < kKeptChanges; ++kept) {
      const std::uint64_t at = layout.lines[count - 1 - kept].at;
      const std::uint64_t older = (kept == 0 ? *layout.whole : layout.lines[count - kept].at) - at;
      if (bytes + older > kTrimmedBytes) break;
      bytes += older;
    }
  }
  // The latest kKeptChanges are shown: those shown before but not after are dropped, whether
  // the file still holds them or not.
  for (std::size_t i = count - std::min(count, kKeptChanges); i < count - std::min(kept, kKeptChanges - 1); ++i)
    recorded.dropped.push_back(layout.lines[i].id);

  if (trim) {
    // Written anew without the older changes first, and this one appended as to any history,
    // so that a failure at any step leaves no trace of it.
    const std::uint64_t from = kept == 0 ? 0 : layout.lines[count - kept].at;
    try {
      replaceFile(path_, [&](int out) {
        return writeFully(out, header.data(), header.size(), 0) == header.size() &&
               (kept == 0 || copyRange(fd->get(), from, *layout.whole, out, header.size()));
      });
    } catch (const FileError& e) {
      throw HistoryError(e.what());
    }
    Layout trimmed;
    trimmed.whole = header.size() + (kept == 0 ? 0 : *layout.whole - from);
    for (std::size_t i = count - kept; i < count; ++i)
      trimmed.lines.push_back({layout.lines[i].at - from + header.size(), layout.lines[i].id});
    layout = std::move(trimmed);
    fd.emplace(openHistory(path_, O_RDWR));
    if (fd->get() < 0) throw HistoryError("cannot write " + path_.string() + ": " + std::strerror(ENOENT));
  }

  // A last line cut short goes first: the change it announced never began.
  const auto end = static_cast<off_t>(*layout.whole);
  struct stat st{};
  if ((systemCalls().fstat(fd->get(), &st) == 0 && st.st_size > end && systemCalls().ftruncate(fd->get(), end) != 0) ||
      writeFully(fd->get(), line.data(), line.size(), end) < line.size() || !syncData(fd->get())) {
    const std::string why = systemError();
    // Taken back, so that the history never announces a change that is then not made.
    systemCalls().ftruncate(fd->get(), end);
    throw HistoryError("cannot write " + path_.string() + ": " + why);
  }
  layout.lines.push_back({*layout.whole, entry.id});
  layout.whole = *layout.whole + line.size();
  remember(path_, fd->get(), std::move(layout));
  return recorded;
}

void ChangeHistory::takeBack(const HistoryEntry& recorded, std::span<const RatingChange> reached) noexcept {
  try {
    const FileDescriptor fd(openHistory(path_, O_RDWR));
    const Layout* known = fd.get() < 0 ? nullptr : knownAs(path_, fd.get());
    // Only the line this process has just appended, as it left it; otherwise the entry
    // stands, claiming more than was written, which undo still handles.
    if (!known || known->lines.empty() || known->lines.back().id != recorded.id) return;
    Layout layout = *known;
    const std::uint64_t start = layout.lines.back().at;
    if (reached.empty()) {
      if (systemCalls().ftruncate(fd.get(), static_cast<off_t>(start)) != 0) return;
      syncData(fd.get());
      layout.lines.pop_back();
      layout.whole = start;
      remember(path_, fd.get(), std::move(layout));
      return;
    }
    // Written anew, so that a crash leaves one entry or the other whole.
    const std::string line = entryLine(recorded, reached);
    replaceFile(path_, [&](int out) {
      return copyRange(fd.get(), 0, start, out, 0) && writeFully(out, line.data(), line.size(), static_cast<off_t>(start)) == line.size();
    });
    layout.whole = start + line.size();
    const FileDescriptor now(openHistory(path_, O_RDONLY));
    if (now.get() >= 0) remember(path_, now.get(), std::move(layout));
  } catch (...) {
    known().erase(path_);
  }
}

std::string Recorded::droppedText(const std::string& league) const {
  if (dropped.empty()) return {};
  const std::size_t n = dropped.size();
  const std::string ids = n == 1 ? std::to_string(dropped[0])
                                 : std::to_string(dropped.front()) + " to " + std::to_string(dropped.back());
  return "to keep change " + std::to_string(entry.id) + ", the history of " + league + " dropped its " +
         (n == 1 ? "oldest change (" + ids + "), which" : std::to_string(n) + " oldest changes (" + ids + "), which") +
         " can no longer be undone";
}

std::string notKeptText(std::span<const HistoryEntry> entries, std::int64_t id, const std::string& league) {
  const std::string change = "change " + std::to_string(id);
  if (entries.empty() || id > entries.front().id) return "the history of " + league + " holds no " + change;
  if (entries.size() >= kKeptChanges)
    return change + " is no longer in the history of " + league + ", which keeps the latest " +
           std::to_string(kKeptChanges) + " changes: it can no longer be undone";
  return change + " is no longer in the history of " + league + ", which dropped it to stay within " +
         std::to_string(kMaxHistoryBytes >> 20) + " MiB: it can no longer be undone";
}

ChangeRecorder recordInHistory(std::string leaguePath, std::string source, ChangeAction action,
                               std::function<void(const HistoryError&)> notRecorded,
                               std::function<void(const Recorded&)> recorded) {
  struct State {
    std::string leaguePath, source;
    ChangeAction action;
    std::function<void(const HistoryError&)> notRecorded;
    std::function<void(const Recorded&)> recorded;
    std::optional<ChangeHistory> history;
    HistoryEntry entry;  // as recorded; id 0 until then
  };
  const auto state = std::make_shared<State>(
      State{std::move(leaguePath), std::move(source), std::move(action), std::move(notRecorded), std::move(recorded), {}, {}});
  return {.beforeWrite =
              [state](const ChangeList& list) {
                state->entry = {};
                if (list.empty()) return;
                try {
                  if (!list.complete()) throw tooLarge("more than " + std::to_string(list.count()));
                  state->history.emplace(state->leaguePath);
                  const Recorded r = state->history->append(state->source, state->action, list.changes());
                  state->entry = r.entry;
                  if (state->recorded) state->recorded(r);
                } catch (const HistoryUntrusted&) {
                  throw;
                } catch (const HistoryError& e) {
                  if (!state->notRecorded) throw;
                  state->notRecorded(e);
                }
              },
          .stoppedEarly =
              [state](const ChangeList& list, std::size_t reached) {
                if (state->entry.id > 0) state->history->takeBack(state->entry, std::span(list.changes()).first(reached));
              }};
}

}  // namespace tav
