#pragma once
// Files that have to be regular ones (a league, a CSV, the ini file, the change history):
// opening and reading them, and writing them so that they survive a crash. A file is opened
// without blocking, since a FIFO would wait for a writer, and checked on the descriptor it
// opened rather than by its name beforehand, so that nothing can be swapped in between.
// Every failure of open, fstat, read, write, sync and close is reported as what it is. The
// calls on an opened descriptor go through the file layer's seam (system_calls.h), and a
// call that a signal interrupts is made again, here and nowhere else.

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tav {

// Makes a system call again for as long as a signal interrupts it; its result otherwise.
template <class Call>
auto restartOnSignal(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

// Reads `count` bytes at `at`, fewer only where the file ends. -1, with errno, on failure.
ssize_t readFully(int fd, void* into, std::size_t count, off_t at);
// Writes `count` bytes at `at`; returns how many were written, all of them unless it failed
// (errno says why: ENOSPC when the system stored nothing without an error).
std::size_t writeFully(int fd, const void* bytes, std::size_t count, off_t at);
// Forces the file's data to the disk. False, with errno, on failure.
bool syncData(int fd);

// Owns a descriptor and closes it, reporting nothing: for files whose closing loses nothing.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct FileProblem {
  enum Kind { None, Missing, Directory, NotRegular, TooLarge, CannotOpen, CannotExamine, CannotRead, CannotClose };
  Kind kind = None;
  int error = 0;           // errno, where the system gave one
  std::uint64_t limit = 0;  // TooLarge: the most bytes allowed

  explicit operator bool() const { return kind != None; }
  // For a message after the file's name, e.g. "cannot read: Input/output error";
  // `expected` names what the file should have been ("a CSV file").
  std::string describe(std::string_view expected) const;
};

// Opens `path` with `access` (O_RDONLY or O_RDWR, with any of O_NOFOLLOW; O_NONBLOCK stays
// set). Returns the descriptor, with the file's size in `size`, when it is a regular file;
// otherwise -1, and `problem` says why.
int openRegularFile(const std::string& path, int access, std::uint64_t& size, FileProblem& problem);

struct FileText {
  std::string bytes;
  FileProblem problem;  // when set, `bytes` is empty
};

// The whole of a regular file of at most `maxBytes` bytes. A file that grows past the limit
// while it is read is refused as well, as is one whose reading or closing fails: a caller
// never gets part of a file.
FileText readRegularFile(const std::string& path, std::uint64_t maxBytes);

// Forces a folder's entries (a file made or renamed in it) to the disk. Throws FileError.
void syncFolder(const std::filesystem::path& folder);

// Writes the file at `path` anew: `fill` writes the new content into a file of its own
// beside it (`path`.new, made anew with mode 0600), returning false with errno set when it
// cannot; that file is forced to the disk and renamed over `path`, and the folder forced
// after it, so that a crash leaves the old file or the new one, never a mixture. Throws
// FileError when any step fails: `path` is as it was, unless only forcing the folder failed,
// when it holds the new content, which a crash may still take back.
void replaceFile(const std::filesystem::path& path, const std::function<bool(int fd)>& fill);

}  // namespace tav
