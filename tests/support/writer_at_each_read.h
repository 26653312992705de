#pragma once
// Another program's opening of a league, trying to take the write lock each time the file
// layer reads that league. Installed through the seam for a test, it shows whether a writer
// held the lock across all its reads.

#include <filesystem>
#include <string>

#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"

namespace tav::test {

struct WriterAtEachRead : SystemCalls {
  explicit WriterAtEachRead(const std::string& path) : league(std::filesystem::canonical(path)) {
    opened = other.open(path);
  }

  ssize_t pread(int fd, void* buf, std::size_t n, off_t at) override {
    // Reads of other files (a CSV) are no reads of the league.
    std::error_code ec;
    if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec) != league)
      return SystemCalls::pread(fd, buf, n, at);
    ++reads;
    try {
      PlayerFile::WriteLock lock(other);
    } catch (const FileError&) {
      ++lockedOut;
    }
    return SystemCalls::pread(fd, buf, n, at);
  }

  std::filesystem::path league;
  PlayerFile other;
  bool opened = false;
  int reads = 0;
  int lockedOut = 0;  // reads during which the lock was taken
};

}  // namespace tav::test
