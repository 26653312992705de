#pragma once
// The league player file held open for editing in place: records are counted, read in
// file order, found by index and rewritten where they were read. The file is never
// created, never grown and never written anywhere but over a whole record just read.
//
// What a write guarantees:
// - A record is written whole or not at all: the blocks a write needs are reserved before
//   it (without changing the file's length), and a write that fails midway puts back the
//   bytes it had already changed before the error is reported.
// - Every write happens under the league's write lock (see WriteLock), which keeps out
//   every program that takes it too: another tavrolin-cli, the desktop program.
// - The length is measured before and after each write. A file that another program
//   shortened meanwhile is reported as an error; when the write may have lengthened it
//   again, the file is cut back to where the record starts. How far below the record a
//   program that takes no lock had cut can no longer be seen then: only the lock keeps
//   such cuts out altogether.
//
// The system calls go through the seam in playerfile/system_calls.h.

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "playerfile/player_record.h"

namespace tav {

// A failed seek, read, write or close of the player file, or a write the file layer refuses.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A change refused before anything of it was written, for a reason the user can act on:
// another program holds the write lock, or the path names another file now.
class ChangeRefused : public FileError {
 public:
  using FileError::FileError;
};

// An error after part or all of a write may have reached the file, which could not be put
// back as it was: the records it covers may hold some of the new bytes.
class HalfWrittenError : public FileError {
 public:
  using FileError::FileError;
};

// The most records a file holds: as many whole records as the longest length a 32-bit
// count of bytes gives.
inline constexpr std::uint32_t kMaxRecordCount = 0xFFFF'FFFFu / kRecordSize;

class PlayerFile {
 public:
  PlayerFile() = default;
  ~PlayerFile();  // closes the file without reporting a failure: call close() to hear of it
  PlayerFile(const PlayerFile&) = delete;
  PlayerFile& operator=(const PlayerFile&) = delete;

  enum class Access { ReadWrite, ReadOnly };

  // Opens an existing regular file, standing at byte 0: for reading and writing unless
  // asked for reading only, when every write is refused. Never waits, not even on a pipe.
  // Returns false, changing nothing else, when that cannot be done; errno then says why:
  // the system's own error, or EINVAL for anything but a regular file. A file already
  // open is closed first, as by close().
  bool open(const std::string& path, Access access = Access::ReadWrite);
  // Closes the file, if any, and with it the write lock. Throws FileError when the system
  // reports that closing failed (a write it had put off may then be lost); the file is
  // closed all the same.
  void close();
  bool isOpen() const { return fd_ >= 0; }
  bool isReadOnly() const { return fd_ >= 0 && readOnly_; }
  const std::string& path() const { return path_; }
  // Throws ChangeRefused when the path no longer names the file opened (the same device and
  // inode): it was moved, renamed or replaced since, and a change would land elsewhere than
  // where its history is kept.
  void requireAtPath() const;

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
  // position where it stands. Refused when that read was not a whole record. Takes the
  // write lock for itself when no WriteLock holds it.
  void rewriteLast(const PlayerRecord& buffer);

  std::int64_t tell() const { return pos_; }

  // Reads whole records from record `first` on into `into` (a multiple of 160 bytes) without
  // moving the position; returns the bytes read, fewer only where the file now ends.
  std::size_t readRecords(std::uint32_t first, std::span<std::uint8_t> into);
  // Writes `records` (whole records) over the records from `first` on in one write, as
  // rewriteLast writes one: `asRead` holds what they held when they were just read, which a
  // failed write puts back. Refused for records no longer wholly in the file.
  void rewriteRecords(std::uint32_t first, std::span<const std::uint8_t> records,
                      std::span<const std::uint8_t> asRead);

  // Holds the league's write lock from construction to destruction: an advisory lock on
  // the whole file, taken without waiting, so that a sequence of reads and writes runs
  // with no cooperating program writing in between. Locks nest: an inner one changes
  // nothing. Throws FileError when the file is not open for writing or another program
  // holds the lock. Closing the file releases it.
  class WriteLock {
   public:
    explicit WriteLock(PlayerFile& file);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

   private:
    PlayerFile& file_;
  };

 private:
  void lockForWriting();
  void unlockForWriting();
  std::int64_t measure() const;
  void reserve(std::int64_t at, std::size_t length);
  void rewriteAt(std::int64_t at, std::span<const std::uint8_t> records, std::span<const std::uint8_t> asRead);
  void requireOpen(const char* what) const;
  [[noreturn]] void fail(const std::string& what) const;

  int fd_ = -1;
  bool readOnly_ = false;
  std::string path_;
  dev_t device_ = 0;  // the file opened, told apart from whatever the path names later
  ino_t inode_ = 0;
  std::int64_t pos_ = 0;
  std::optional<std::int64_t> lastWholeRead_;  // offset of the record readNext just delivered
  std::array<std::uint8_t, kRecordSize> lastRecord_{};  // its bytes as read, to undo a failed write
  int writeLocks_ = 0;  // WriteLocks held on this file

  friend class LeagueReader;  // reads through the same opening
};

}  // namespace tav
