/*
 * Opens, reads and atomically replaces regular files. openRegularFile opens without blocking and
 * checks the type with fstat on the descriptor it got, and readRegularFile builds on it.
 * readRegularFile reads in chunks through readFully until end of file or one byte past the limit.
 * replaceFile has a caller's `fill` write a fresh `.new` file, forces it with syncData, renames it
 * over the target and then forces the folder with syncFolder. Reads, writes, syncs, fstat and most
 * closes go through systemCalls(). The unlink and rename calls, and the opens in replaceFile and
 * syncFolder, call the system directly.
 */
#include "playerfile/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"

namespace tav {

// pread may return fewer bytes than asked, so each pass continues at `at + got` into `bytes +
// got`, and a zero return (end of file) stops early.
ssize_t readFully(int fd, void* into, std::size_t count, off_t at) {
  auto* bytes = static_cast<std::uint8_t*>(into);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = restartOnSignal(
        [&] { return systemCalls().pread(fd, bytes + got, count - got, at + static_cast<off_t>(got)); });
    // A failure after some bytes arrived still returns -1, so a caller never mistakes a partial
    // read for the file's end.
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

std::size_t writeFully(int fd, const void* from, std::size_t count, off_t at) {
  const auto* bytes = static_cast<const std::uint8_t*>(from);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = restartOnSignal(
        [&] { return systemCalls().pwrite(fd, bytes + done, count - done, at + static_cast<off_t>(done)); });
    // On failure the loop stops and `done` counts only what was stored, which is short of `count`.
    if (n <= 0) {
      // A zero-byte write sets no errno itself, so ENOSPC is set to leave the caller an error to
      // report.
      if (n == 0) errno = ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool syncData(int fd) {
  return restartOnSignal([fd] { return systemCalls().fdatasync(fd); }) == 0;
}

// The result of close is not looked at; a descriptor of -1 (nothing owned) is not closed.
FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) systemCalls().close(fd_);
}

std::string FileProblem::describe(std::string_view expected) const {
  const std::string why = std::strerror(error);
  switch (kind) {
    case None: return {};
    case Missing: return "no such file";
    case Directory: return "is a directory, not " + std::string(expected);
    case NotRegular: return "is not a regular file";
    case TooLarge: {
      // For example, a limit of 2097152 reads "2 MiB", and a limit of 1000 reads "1000 bytes".
      const std::string size = limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                                        : std::to_string(limit) + " bytes";
      return "is larger than " + size + ", the most " + std::string(expected) + " may hold";
    }
    case CannotOpen: return "cannot open: " + why;
    case CannotExamine: return "cannot examine: " + why;
    case CannotRead: return "cannot read: " + why;
    case CannotClose: return "cannot close: " + why;
  }
  // Reached only for a `kind` value outside the enumerators.
  return {};
}

int openRegularFile(const std::string& path, int access, std::uint64_t& size, FileProblem& problem) {
  // Reset first, so that a reused FileProblem does not keep an earlier failure when this open
  // succeeds.
  problem = {};
  // No O_CREAT: nothing read this way is ever made.
  const int fd = systemCalls().open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // errno is read here, before any other call can change it.
    problem = {errno == ENOENT ? FileProblem::Missing : FileProblem::CannotOpen, errno};
    return -1;
  }
  struct stat st{};
  if (systemCalls().fstat(fd, &st) != 0) {
    problem = {FileProblem::CannotExamine, errno};
  } else if (S_ISDIR(st.st_mode)) {
    problem = {FileProblem::Directory};
  } else if (!S_ISREG(st.st_mode)) {
    problem = {FileProblem::NotRegular};
  }
  // Any of the three checks above leaves `problem` set, and the descriptor is then closed rather
  // than returned.
  if (problem) {
    systemCalls().close(fd);  // the problem found is the one to report
    return -1;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

FileText readRegularFile(const std::string& path, std::uint64_t maxBytes) {
  FileText result;
  std::uint64_t size = 0;
  const int fd = openRegularFile(path, O_RDONLY, size, result.problem);
  if (fd < 0) return result;
  // Clearing and freeing `bytes` on every failure keeps the rule that a set problem means empty
  // bytes.
  auto fail = [&](FileProblem problem) {
    result.problem = problem;
    result.bytes.clear();
    result.bytes.shrink_to_fit();
  };
  // A stated size over the limit fails at once, and the loop below then never runs.
  if (size > maxBytes) fail({FileProblem::TooLarge, 0, maxBytes});
  // The size is only a hint: /proc files say 0, and another program may be writing. One
  // byte past the limit is enough to know that the file is too large.
  constexpr std::size_t kChunk = 64 * 1024;
  while (!result.problem) {
    const std::size_t have = result.bytes.size();
    // This asks for at most one byte past the limit. For example, with maxBytes 100000 and 65536
    // bytes held, want is min(65536, 34465) = 34465, reaching 100001 bytes if the file has them.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, maxBytes + 1 - have));
    result.bytes.resize(have + want);
    // The read is positional at `have`, so the descriptor's own offset plays no part.
    const ssize_t n = readFully(fd, result.bytes.data() + have, want, static_cast<off_t>(have));
    if (n < 0) {
      fail({FileProblem::CannotRead, errno});
      break;
    }
    // Shrinking to the bytes actually read drops the unused tail of the resize.
    result.bytes.resize(have + static_cast<std::size_t>(n));
    if (n == 0) break;
    if (result.bytes.size() > maxBytes) fail({FileProblem::TooLarge, 0, maxBytes});
  }
  // The descriptor is closed on every path, but a close failure is reported only when nothing
  // failed before it.
  if (systemCalls().close(fd) != 0 && !result.problem) fail({FileProblem::CannotClose, errno});
  return result;
}

void syncFolder(const std::filesystem::path& folder) {
  // If open fails, the errno in the message is the open's; otherwise it is the fsync's.
  const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || restartOnSignal([&] { return systemCalls().fsync(dir.get()); }) != 0)
    throw FileError("cannot force " + folder.string() + " to the disk: " + std::strerror(errno));
}

void replaceFile(const std::filesystem::path& path, const std::function<bool(int fd)>& fill) {
  const std::filesystem::path temporary = path.string() + ".new";
  {
    // Made anew, never opened where it stands: one left by a write that was cut off goes
    // first, and a link planted in its place is removed rather than written through.
    ::unlink(temporary.c_str());
    // O_EXCL together with the unlink above makes the file new. O_NOFOLLOW refuses a link at that
    // name.
    const FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() < 0) throw FileError("cannot write " + temporary.string() + ": " + std::strerror(errno));
    // errno is saved before unlink, which may overwrite it.
    if (!fill(fd.get()) || !syncData(fd.get())) {
      const std::string why = std::strerror(errno);
      ::unlink(temporary.c_str());
      throw FileError("cannot write " + temporary.string() + ": " + why);
    }
  }
  // By this point the block has closed the descriptor. rename replaces `path` in one step, so a
  // reader sees either the old file or the new one.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temporary.c_str());
    throw FileError("cannot write " + path.string() + ": " + why);
  }
  // If this throws, `path` already holds the new content.
  syncFolder(path.parent_path());
}

}  // namespace tav
