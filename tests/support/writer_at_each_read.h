#pragma once
// Another program's opening of a league, trying to take the write lock each time the file
// layer reads that league. Installed through the seam for a test, it shows whether a writer
// held the lock across all its reads. It can do more at a chosen read: change a rating as
// a program that takes no lock would, shorten the file, or make the read fail.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"

namespace tav::test {

struct WriterAtEachRead : SystemCalls {
  explicit WriterAtEachRead(const std::string& path) : league(std::filesystem::canonical(path)) {
    opened = other.open(path);
  }

  ssize_t pread(int fd, void* buf, std::size_t n, off_t at) override {
    // Reads of other files (a CSV, the history) are no reads of the league.
    std::error_code ec;
    if (std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec) != league)
      return SystemCalls::pread(fd, buf, n, at);
    ++reads;
    try {
      PlayerFile::WriteLock lock(other);
    } catch (const FileError&) {
      ++lockedOut;
    }
    if (atRead) atRead(reads, at);
    if (failAt && failAt(reads, at)) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::pread(fd, buf, n, at);
  }

  // One rating byte written past the lock and the seam, as a program that ignores both.
  void writeRating(std::uint32_t record, int slot, std::uint8_t value) const {
    const int fd = ::open(league.c_str(), O_WRONLY | O_CLOEXEC);
    const auto at = static_cast<off_t>(record) * static_cast<off_t>(kRecordSize) + static_cast<off_t>(kRatingOffset) + slot;
    if (fd < 0 || ::pwrite(fd, &value, 1, at) != 1) throw std::runtime_error("cannot write " + league.string());
    ::close(fd);
  }

  std::filesystem::path league;
  PlayerFile other;
  bool opened = false;
  int reads = 0;
  int lockedOut = 0;  // reads during which the lock was taken
  std::function<void(int read, off_t at)> atRead;   // before read number `read` (from 1)
  std::function<bool(int read, off_t at)> failAt;  // true: that read fails with EIO
};

}  // namespace tav::test
