#pragma once
// Items of a report that can only be printed once a pass has ended (a table needs its widths,
// a count comes first): kept in memory up to a point and in an anonymous temporary file past
// it, so that a report as long as the league takes no memory of the league's size.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "playerfile/player_file.h"

namespace tav::cli {

// A file without a name in $TMPDIR (or /tmp), gone when it is closed; null, with errno, when
// none can be made.
std::FILE* temporaryFile();

template <class T>
class Spool {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Spool() = default;
  ~Spool() {
    if (file_) std::fclose(file_);
  }
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // Throws FileError when the temporary file cannot be made or written.
  void push(const T& item) {
    memory_.push_back(item);
    if (memory_.size() == kInMemory) spill();
  }
  std::uint64_t size() const { return spilled_ + memory_.size(); }

  // Hands every item, in the order pushed, to f; may be asked any number of times.
  template <class F>
  void forEach(F&& f) const {
    if (file_) {
      if (std::fseek(file_, 0, SEEK_SET) != 0) fail("read");
      std::vector<T> chunk(kInMemory);
      for (std::uint64_t left = spilled_; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kInMemory));
        if (std::fread(chunk.data(), sizeof(T), n, file_) != n) fail("read");
        for (std::size_t i = 0; i < n; ++i) f(chunk[i]);
        left -= n;
      }
    }
    for (const T& item : memory_) f(item);
  }

 private:
  static constexpr std::size_t kInMemory = std::max<std::size_t>(1, (1u << 20) / sizeof(T));

  [[noreturn]] static void fail(const char* what) {
    throw FileError(std::string("cannot ") + what + " the temporary file of the report: " + std::strerror(errno));
  }

  void spill() {
    if (!file_ && !(file_ = temporaryFile())) fail("make");
    if (std::fseek(file_, 0, SEEK_END) != 0 || std::fwrite(memory_.data(), sizeof(T), memory_.size(), file_) != memory_.size())
      fail("write");
    spilled_ += memory_.size();
    memory_.clear();
  }

  std::vector<T> memory_;
  std::FILE* file_ = nullptr;
  std::uint64_t spilled_ = 0;
};

}  // namespace tav::cli
