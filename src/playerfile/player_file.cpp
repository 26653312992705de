#include "playerfile/player_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tav {

PlayerFile::~PlayerFile() { close(); }

bool PlayerFile::open(const std::string& path, Access access) {
  close();
  // No O_CREAT: a player file is only ever opened, never made.
  const int mode = access == Access::ReadOnly ? O_RDONLY : O_RDWR;
  int fd = ::open(path.c_str(), mode | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  readOnly_ = access == Access::ReadOnly;
  path_ = path;
  pos_ = 0;
  lastWholeRead_.reset();
  return true;
}

void PlayerFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  readOnly_ = false;
  path_.clear();
  pos_ = 0;
  lastWholeRead_.reset();
}

void PlayerFile::requireOpen(const char* what) const {
  if (fd_ < 0) throw FileError(std::string(what) + ": no player file is open");
}

void PlayerFile::fail(const std::string& what) const {
  throw FileError(what + " " + path_ + ": " + std::strerror(errno));
}

std::uint32_t PlayerFile::recordCount() const {
  requireOpen("count records");
  struct stat st{};
  if (::fstat(fd_, &st) != 0) fail("cannot measure");
  const auto count = static_cast<std::uint64_t>(st.st_size) / kRecordSize;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kMaxRecordCount));
}

void PlayerFile::rewind() {
  requireOpen("rewind");
  pos_ = 0;
  lastWholeRead_.reset();
}

void PlayerFile::seekRecord(std::int64_t index) {
  requireOpen("seek");
  std::uint32_t count = recordCount();
  if (index < 0 || index >= static_cast<std::int64_t>(count))
    throw FileError("record " + std::to_string(index) + " is not in " + path_ + " (it holds " +
                    std::to_string(count) + " records)");
  pos_ = index * static_cast<std::int64_t>(kRecordSize);
  lastWholeRead_.reset();
}

std::size_t PlayerFile::readNext(PlayerRecord& buffer) {
  requireOpen("read");
  std::array<std::uint8_t, kRecordSize> in{};
  std::size_t got = 0;
  while (got < kRecordSize) {
    ssize_t n = ::pread(fd_, in.data() + got, kRecordSize - got, pos_ + static_cast<std::int64_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      lastWholeRead_.reset();
      fail("cannot read");
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::memcpy(buffer.bytes_.data(), in.data(), got);
  if (got == kRecordSize)
    lastWholeRead_ = pos_;
  else
    lastWholeRead_.reset();
  pos_ += static_cast<std::int64_t>(got);
  return got;
}

void PlayerFile::rewriteLast(const PlayerRecord& buffer) {
  requireOpen("write");
  if (readOnly_) throw FileError("refused to write " + path_ + ": it is open for reading only");
  if (!lastWholeRead_)
    throw FileError("refused to write " + path_ + ": the last read was not a whole record");
  const std::int64_t at = *lastWholeRead_;
  // Another program may have shortened the file since the read: never write past its end.
  struct stat st{};
  if (::fstat(fd_, &st) != 0) fail("cannot measure");
  if (at + static_cast<std::int64_t>(kRecordSize) > st.st_size)
    throw FileError("refused to write " + path_ + ": the record is no longer in the file");
  std::size_t done = 0;
  while (done < kRecordSize) {
    ssize_t n = ::pwrite(fd_, buffer.bytes().data() + done, kRecordSize - done, at + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write");
    }
    if (n == 0) {
      errno = ENOSPC;
      fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace tav
