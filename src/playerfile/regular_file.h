#pragma once
// Opening and reading a file that has to be a regular one (a league, a CSV, the ini file).
// It is opened without blocking, since a FIFO would wait for a writer, and checked on the
// descriptor it opened rather than by its name beforehand, so that nothing can be swapped
// in between. Every failure of open, fstat, read and close is reported as what it is. The
// calls on an opened descriptor go through the file layer's seam (system_calls.h).

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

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

// Opens `path` with `access` (O_RDONLY or O_RDWR; O_NONBLOCK stays set). Returns the
// descriptor, with the file's size in `size`, when it is a regular file; otherwise -1, and
// `problem` says why.
int openRegularFile(const std::string& path, int access, std::uint64_t& size, FileProblem& problem);

struct FileText {
  std::string bytes;
  FileProblem problem;  // when set, `bytes` is empty
};

// The whole of a regular file of at most `maxBytes` bytes. A file that grows past the limit
// while it is read is refused as well, as is one whose reading or closing fails: a caller
// never gets part of a file.
FileText readRegularFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace tav
