#pragma once
// The league player file held open for editing in place: records are counted, read in
// file order, found by index and rewritten where they were read. The file is never
// created, never grown and never written anywhere but over a whole record just read.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "playerfile/player_record.h"

namespace tav {

// A failed seek, read or write of the player file, or a write the file layer refuses.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most records a file holds: as many whole records as the longest length a 32-bit
// count of bytes gives.
inline constexpr std::uint32_t kMaxRecordCount = 0xFFFF'FFFFu / kRecordSize;

class PlayerFile {
 public:
  PlayerFile() = default;
  ~PlayerFile();
  PlayerFile(const PlayerFile&) = delete;
  PlayerFile& operator=(const PlayerFile&) = delete;

  enum class Access { ReadWrite, ReadOnly };

  // Opens an existing regular file, standing at byte 0: for reading and writing unless
  // asked for reading only, when every write is refused. Returns false, changing nothing
  // else, when that cannot be done.
  bool open(const std::string& path, Access access = Access::ReadWrite);
  void close();  // nothing to do when no file is open
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Whole records in the file now; a trailing partial record is not counted. The length is
  // a 32-bit count of bytes, so no file holds more than kMaxRecordCount records.
  std::uint32_t recordCount() const;
  void rewind();
  // Stands at the start of record `index`; an index outside 0..recordCount()-1 is refused.
  void seekRecord(std::int64_t index);
  // Reads up to 160 bytes at the current position; fewer at the end of the file, where the
  // rest of `buffer` keeps what it held.
  std::size_t readNext(PlayerRecord& buffer);
  // Writes `buffer` over the whole record that the last readNext delivered, leaving the
  // position where it stands. Refused when that read was not a whole record.
  void rewriteLast(const PlayerRecord& buffer);

  std::int64_t tell() const { return pos_; }

 private:
  void requireOpen(const char* what) const;
  [[noreturn]] void fail(const std::string& what) const;

  int fd_ = -1;
  bool readOnly_ = false;
  std::string path_;
  std::int64_t pos_ = 0;
  std::optional<std::int64_t> lastWholeRead_;  // offset of the record readNext just delivered
};

}  // namespace tav
