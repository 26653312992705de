/*
 * Reads league records through one file descriptor, either opened here read-only or borrowed from
 * an open PlayerFile; a borrowed one is never closed by the reader. The size is measured once, in
 * the constructor, and fixes recordCount() and trailingSize(); every later read goes through
 * readAtOffset(), which comes back short only at the file's current end, so a file shortened
 * meanwhile shows up as a short count. Sequential reading buffers a block of records at a time,
 * while readAt() and forEachBesideRecord() read one record each.
 */
#include "playerfile/league.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "playerfile/player_file.h"
#include "playerfile/regular_file.h"
#include "playerfile/system_calls.h"

namespace tav {
namespace {

// A block is at most 1024 records, so the buffer's size stays bounded however large the file is.
constexpr std::size_t kBlockRecords = 1024;

}  // namespace

// 1 gives "1 record was not reached" and 3 gives "3 records were not reached".
std::string notReachedText(std::uint64_t records) {
  return std::to_string(records) + (records == 1 ? " record was" : " records were") + " not reached";
}

LeagueReader::LeagueReader(const std::string& path) : path_(path) {
  FileProblem problem;
  fd_ = openRegularFile(path, O_RDONLY, size_, problem);
  if (fd_ < 0) throw FileError(path + ": " + problem.describe("a player file"));
}

// The descriptor is borrowed (owned_ false), and the size is measured now rather than when that
// file was opened.
LeagueReader::LeagueReader(const PlayerFile& file) : fd_(file.fd_), owned_(false), path_(file.path_) {
  file.requireOpen("read");
  size_ = static_cast<std::uint64_t>(file.measure());
}

// Only read from: a failed close loses nothing that was asked of it.
LeagueReader::~LeagueReader() {
  if (owned_) systemCalls().close(fd_);
}

std::size_t LeagueReader::readAtOffset(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
  const ssize_t n = readFully(fd_, into, count, static_cast<off_t>(offset));
  if (n < 0) throw FileError(path_ + ": cannot read: " + std::strerror(errno));
  return static_cast<std::size_t>(n);
}

std::size_t LeagueReader::readNext(PlayerRecord& buffer) {
  const std::uint64_t at = (index_ - blockStart_) * kRecordSize;
  if (block_.empty() || at >= block_.size()) {
    // The next block of the records counted at opening; the file may have shrunk since.
    const std::uint64_t left = index_ < recordCount() ? recordCount() - index_ : 1;
    // With 3000 records counted and index_ at 2048, left is 952 and the block holds 952 records.
    // Past the counted records, left is 1, so one more record is still tried.
    block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlockRecords)) * kRecordSize);
    // The block shrinks to what the read returned, so a file shortened since opening leaves a
    // short block.
    block_.resize(readAtOffset(index_ * kRecordSize, block_.data(), block_.size()));
    blockStart_ = index_;
  }
  const std::size_t from = static_cast<std::size_t>((index_ - blockStart_) * kRecordSize);
  // The inner min keeps the subtraction from wrapping: got is 0 when from lies past the block,
  // else at most one record.
  const std::size_t got = std::min(kRecordSize, block_.size() - std::min(from, block_.size()));
  PlayerRecord::Bytes bytes = buffer.bytes();
  std::copy_n(block_.begin() + static_cast<std::ptrdiff_t>(from), got, bytes.begin());
  buffer = PlayerRecord(bytes);
  // index_ moves only past a whole record, so a short record at the end is read again on the next
  // call.
  if (got == kRecordSize) ++index_;
  return got;
}

bool LeagueReader::next(PlayerRecord& record) {
  if (index_ >= recordCount()) return false;
  // With 100 records counted and the read stopping at index 97, this says "3 records were not
  // reached".
  if (readNext(record) < kRecordSize)
    throw FileError(path_ + ": " + kShortenedText + ": " + notReachedText(recordCount() - index_));
  return true;
}

void LeagueReader::rewind() {
  index_ = 0;
  block_.clear();
}

bool LeagueReader::readAt(std::uint64_t index, PlayerRecord& record) {
  PlayerRecord::Bytes bytes{};
  // On a short read, `record` keeps what it held.
  if (readAtOffset(index * kRecordSize, bytes.data(), kRecordSize) < kRecordSize) return false;
  record = PlayerRecord(bytes);
  return true;
}

std::vector<std::uint8_t> LeagueReader::trailing() {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(trailingSize()));
  // The trailing bytes start right after the last record counted at opening. The vector shrinks to
  // what is there now.
  bytes.resize(readAtOffset(recordCount() * kRecordSize, bytes.data(), bytes.size()));
  return bytes;
}

void forEachBesideRecord(LeagueReader& league, std::span<const RatingChange> changes,
                         const std::function<void(const RatingChange&, const PlayerRecord* record)>& f) {
  PlayerRecord record;
  bool present = false;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // Changes in file order keep each record's changes together, so a record is read only when the
    // index changes. `present` then carries over to its other changes.
    if (i == 0 || changes[i].record != changes[i - 1].record) present = league.readAt(changes[i].record, record);
    f(changes[i], present ? &record : nullptr);
  }
}

}  // namespace tav
