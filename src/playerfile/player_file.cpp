#include "playerfile/player_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "playerfile/regular_file.h"
#include "playerfile/system_calls.h"

namespace tav {

PlayerFile::~PlayerFile() {
  if (fd_ >= 0) systemCalls().close(fd_);
}

bool PlayerFile::open(const std::string& path, Access access) {
  close();
  // Opened without blocking, so that a pipe without a writer cannot hold the open up; such
  // a file is refused, and for a regular one the flag is cleared.
  std::uint64_t size = 0;
  FileProblem problem;
  const int fd = openRegularFile(path, access == Access::ReadOnly ? O_RDONLY : O_RDWR, size, problem);
  if (fd < 0) {
    errno = problem.error != 0 ? problem.error : EINVAL;
    return false;
  }
  struct stat st{};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || systemCalls().fstat(fd, &st) != 0) {
    const int err = errno;
    systemCalls().close(fd);  // nothing was written through it
    errno = err;
    return false;
  }
  fd_ = fd;
  readOnly_ = access == Access::ReadOnly;
  path_ = path;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  pos_ = 0;
  lastWholeRead_.reset();
  return true;
}

void PlayerFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  const std::string path = path_;
  fd_ = -1;
  readOnly_ = false;
  path_.clear();
  pos_ = 0;
  lastWholeRead_.reset();
  writeLocks_ = 0;
  // The descriptor is gone whatever close says, so it is never closed twice.
  if (systemCalls().close(fd) != 0) throw FileError("cannot close " + path + ": " + std::strerror(errno));
}

void PlayerFile::requireAtPath() const {
  requireOpen("write");
  struct stat st{};
  if (::stat(path_.c_str(), &st) != 0 || st.st_dev != device_ || st.st_ino != inode_)
    throw ChangeRefused(path_ + " is no longer the file that was opened: it was moved, renamed or replaced since. "
                        "Nothing was written; open it again");
}

void PlayerFile::requireOpen(const char* what) const {
  if (fd_ < 0) throw FileError(std::string(what) + ": no player file is open");
}

void PlayerFile::fail(const std::string& what) const {
  throw FileError(what + " " + path_ + ": " + std::strerror(errno));
}

std::int64_t PlayerFile::measure() const {
  struct stat st{};
  if (systemCalls().fstat(fd_, &st) != 0) fail("cannot measure");
  return st.st_size;
}

std::uint32_t PlayerFile::recordCount() const {
  requireOpen("count records");
  const auto count = static_cast<std::uint64_t>(measure()) / kRecordSize;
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
  const ssize_t n = readFully(fd_, in.data(), kRecordSize, pos_);
  if (n < 0) {
    lastWholeRead_.reset();
    fail("cannot read");
  }
  const auto got = static_cast<std::size_t>(n);
  std::memcpy(buffer.bytes_.data(), in.data(), got);
  if (got == kRecordSize) {
    lastWholeRead_ = pos_;
    lastRecord_ = in;
  } else {
    lastWholeRead_.reset();
  }
  pos_ += static_cast<std::int64_t>(got);
  return got;
}

void PlayerFile::rewriteLast(const PlayerRecord& buffer) {
  requireOpen("write");
  if (readOnly_) throw FileError("refused to write " + path_ + ": it is open for reading only");
  if (!lastWholeRead_)
    throw FileError("refused to write " + path_ + ": the last read was not a whole record");
  rewriteAt(*lastWholeRead_, buffer.bytes(), lastRecord_);
}

std::size_t PlayerFile::readRecords(std::uint32_t first, std::span<std::uint8_t> into) {
  requireOpen("read");
  const ssize_t n = readFully(fd_, into.data(), into.size(), static_cast<off_t>(first) * kRecordSize);
  if (n < 0) fail("cannot read");
  return static_cast<std::size_t>(n);
}

void PlayerFile::rewriteRecords(std::uint32_t first, std::span<const std::uint8_t> records,
                                std::span<const std::uint8_t> asRead) {
  requireOpen("write");
  if (readOnly_) throw FileError("refused to write " + path_ + ": it is open for reading only");
  if (records.empty() || records.size() % kRecordSize != 0 || asRead.size() != records.size())
    throw FileError("refused to write " + path_ + ": not whole records as read");
  rewriteAt(static_cast<std::int64_t>(first) * kRecordSize, records, asRead);
}

void PlayerFile::rewriteAt(std::int64_t at, std::span<const std::uint8_t> records, std::span<const std::uint8_t> asRead) {
  const std::int64_t end = at + static_cast<std::int64_t>(records.size());
  const bool one = records.size() == kRecordSize;
  WriteLock hold(*this);

  // Another program may have shortened the file since the read: never write past its end.
  const std::int64_t before = measure();
  if (end > before)
    throw FileError("refused to write " + path_ +
                    (one ? ": the record is no longer in the file" : ": the records are no longer all in the file"));
  reserve(at, records.size());

  const std::size_t done = writeFully(fd_, records.data(), records.size(), at);
  if (done < records.size()) {
    const int err = errno;
    // Those blocks were just written, so putting the old bytes back needs no new space.
    const std::string message = "cannot write " + path_ + ": " + std::strerror(err);
    if (writeFully(fd_, asRead.data(), done, at) == done)
      throw FileError(message + (one ? " (the record is left as it was)" : " (the records of that write are left as they were)"));
    throw HalfWrittenError(message + (one ? " (the record may be left half written)" : " (those records may be left half written)"));
  }

  std::int64_t after = 0;
  try {
    after = measure();
  } catch (const FileError& e) {
    throw HalfWrittenError(e.what());  // the write is in the file all the same
  }
  if (after < before) {
    // Shortened between the two measurements. A write past the end would have left the file
    // ending exactly where the write ends, so that much is cut off again, back to where the
    // write began; how far below that the other program had cut cannot be seen any more.
    if (after == end && systemCalls().ftruncate(fd_, at) != 0)
      throw HalfWrittenError(path_ + ": another program shortened the league while it was written, and the records " +
                             "written past its end cannot be cut off: " + std::strerror(errno));
    throw HalfWrittenError(path_ + ": another program shortened the league while it was written");
  }
}

void PlayerFile::reserve(std::int64_t at, std::size_t length) {
  // Only the blocks this write needs, so that it cannot run out of space midway; a sparse
  // league keeps its holes elsewhere.
  if (restartOnSignal([&] { return systemCalls().fallocate(fd_, FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(length)); }) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)  // a write that fails midway is still undone
    fail("cannot reserve space for");
}

void PlayerFile::lockForWriting() {
  requireOpen("lock");
  if (readOnly_) throw FileError("refused to write " + path_ + ": it is open for reading only");
  if (writeLocks_ == 0) {
    // An open file description lock: it belongs to this open file, not to the process, so
    // it conflicts with every other opening of the league, in this process too.
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;  // from byte 0, length 0: the whole file however long it grows
    if (restartOnSignal([&] { return systemCalls().fcntl(fd_, F_OFD_SETLK, &lock); }) != 0) {
      if (errno == EAGAIN || errno == EACCES)
        throw ChangeRefused(path_ + ": another program is writing the league; try again when it has finished");
      fail("cannot lock");
    }
  }
  ++writeLocks_;
}

void PlayerFile::unlockForWriting() {
  if (writeLocks_ == 0 || --writeLocks_ > 0 || fd_ < 0) return;
  struct flock lock{};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  // Releasing a lock this file holds cannot fail; closing would release it anyway.
  systemCalls().fcntl(fd_, F_OFD_SETLK, &lock);
}

PlayerFile::WriteLock::WriteLock(PlayerFile& file) : file_(file) { file_.lockForWriting(); }

PlayerFile::WriteLock::~WriteLock() { file_.unlockForWriting(); }

}  // namespace tav
