#pragma once
// A league player file read for looking at it without editing: record after record, a block
// at a time, so that memory stays the same however large the file is.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "playerfile/player_record.h"
#include "playerfile/rating_change.h"

namespace tav {

class PlayerFile;

// How a reader says that another program shortened the league while it was read.
inline constexpr const char* kShortenedText = "the file was shortened while it was read";
std::string notReachedText(std::uint64_t records);  // "3 records were not reached"

class LeagueReader {
 public:
  // Opens `path` for reading only, so that its modification time stays. Anything but a
  // regular file is refused, since a device or a pipe could be read without end, and a
  // FIFO is refused without waiting for a writer. Throws FileError saying why.
  explicit LeagueReader(const std::string& path);
  // Reads an open player file through its own opening, leaving its position alone: what is
  // read is what that file's writes go to, whatever its path names by now.
  explicit LeagueReader(const PlayerFile& file);
  ~LeagueReader();
  LeagueReader(const LeagueReader&) = delete;
  LeagueReader& operator=(const LeagueReader&) = delete;

  std::uint64_t size() const { return size_; }  // in bytes, when the file was opened
  // Whole records when the file was opened; the bytes after the last are trailing bytes.
  std::uint64_t recordCount() const { return size_ / kRecordSize; }
  std::uint64_t trailingSize() const { return size_ % kRecordSize; }

  // Reads up to 160 bytes of the record at index(), fewer when the file now ends sooner
  // (the rest of `buffer` keeps what it held); moves on only past a whole record.
  std::size_t readNext(PlayerRecord& buffer);
  // The next of the records counted at opening; false after the last one. Throws FileError
  // when the file now ends before it: another program has shortened it meanwhile.
  bool next(PlayerRecord& record);
  std::uint64_t index() const { return index_; }  // the record that next() reads
  void rewind();

  // Record `index` on its own; false when the file no longer holds all of it.
  bool readAt(std::uint64_t index, PlayerRecord& record);
  // The bytes after the last record counted at opening, as the file holds them now.
  std::vector<std::uint8_t> trailing();

 private:
  // Reads up to `count` bytes at `offset`, fewer only at the end of the file.
  std::size_t readAtOffset(std::uint64_t offset, std::uint8_t* into, std::size_t count);

  int fd_ = -1;
  bool owned_ = true;  // closed with the reader
  std::string path_;
  std::uint64_t size_ = 0;
  std::uint64_t index_ = 0;
  std::vector<std::uint8_t> block_;  // the bytes from record blockStart_ on
  std::uint64_t blockStart_ = 0;
};

// Hands `f` each of `changes` (in file order) beside its record as the league holds it now,
// each record read once; the record is null when the league no longer holds it.
void forEachBesideRecord(LeagueReader& league, std::span<const RatingChange> changes,
                         const std::function<void(const RatingChange&, const PlayerRecord* record)>& f);

}  // namespace tav
