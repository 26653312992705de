// Faults of the operating system, injected through the file layer's seam: a write that
// runs out of space midway, a reservation refused, another program cutting the file
// between the measurement and the write, a failing fstat or close.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "fixtures.h"
#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"

namespace tav {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::leagueBytes;
using fixtures::makeRecord;
using fixtures::readFile;

// The system's own calls, except those a test replaces.
struct FaultyCalls : SystemCalls {
  std::function<ssize_t(int, const void*, std::size_t, off_t)> onPwrite;
  std::function<int(int, struct stat*)> onFstat;
  std::function<int(int, int, off_t, off_t)> onFallocate;
  std::function<int(int)> onClose;

  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
    return onPwrite ? onPwrite(fd, buf, n, at) : SystemCalls::pwrite(fd, buf, n, at);
  }
  int fstat(int fd, struct stat* st) override { return onFstat ? onFstat(fd, st) : SystemCalls::fstat(fd, st); }
  int fallocate(int fd, int mode, off_t at, off_t length) override {
    return onFallocate ? onFallocate(fd, mode, at, length) : SystemCalls::fallocate(fd, mode, at, length);
  }
  int close(int fd) override { return onClose ? onClose(fd) : SystemCalls::close(fd); }
};

std::string messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FileError& e) {
    return e.what();
  }
  return "(no error)";
}

class PlayerFileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::writeFile(path, original);
    ASSERT_TRUE(file.open(path.string()));
  }
  // Reads record 1 and writes it back with every rating changed.
  void rewriteRecordOne() {
    PlayerRecord buf;
    file.readNext(buf);
    file.readNext(buf);
    for (int s = 0; s < kRatingCount; ++s) buf.setRating(s, static_cast<std::uint8_t>(21 + s));
    file.rewriteLast(buf);
  }
  // The file as that write makes it.
  Bytes edited() const {
    Bytes bytes = original;
    for (int s = 0; s < kRatingCount; ++s) bytes[kRecordSize + kRatingOffset + s] = static_cast<std::uint8_t>(21 + s);
    return bytes;
  }

  fixtures::TempDir dir;
  std::filesystem::path path = dir / "player01.lge";
  const Bytes original = leagueBytes({makeRecord(0, 4), makeRecord(1, 5), makeRecord(2, 16), makeRecord(3, 0)});
  FaultyCalls calls;
  SystemCallsOverride installed{calls};
  PlayerFile file;  // closed before the calls go
};

TEST_F(PlayerFileFaults, FailedWriteLeavesTheRecordAsItWas) {
  // Each step of a script: write that many bytes for real, or fail with that errno (< 0),
  // or store nothing (0). Calls after the script are the real ones.
  struct Case { const char* name; std::vector<int> script; const char* error; };
  const std::vector<Case> cases{
      {"disk full at once", {-ENOSPC}, "No space left on device"},
      {"disk full after 100 bytes", {100, -ENOSPC}, "No space left on device"},
      {"nothing stored after 64 bytes", {64, 0}, "No space left on device"},
      {"I/O error after two short writes", {50, 50, -EIO}, "Input/output error"},
      {"short writes that finish", {100, 30}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::writeFile(path, original);
    file.rewind();
    std::deque<int> script(c.script.begin(), c.script.end());
    calls.onPwrite = [&](int fd, const void* buf, std::size_t n, off_t at) -> ssize_t {
      if (script.empty()) return ::pwrite(fd, buf, n, at);
      const int step = script.front();
      script.pop_front();
      if (step < 0) {
        errno = -step;
        return -1;
      }
      return ::pwrite(fd, buf, std::min<std::size_t>(n, static_cast<std::size_t>(step)), at);
    };
    const std::string message = messageOf([&] { rewriteRecordOne(); });
    if (c.error) {
      EXPECT_NE(message.find(c.error), std::string::npos) << message;
      EXPECT_NE(message.find("left as it was"), std::string::npos) << message;
      EXPECT_EQ(readFile(path), original);
    } else {
      EXPECT_EQ(message, "(no error)");
      EXPECT_EQ(readFile(path), edited());
    }
  }
}

TEST_F(PlayerFileFaults, SpaceIsReservedBeforeAnythingIsWritten) {
  struct Case { int err; bool written; };
  for (const auto c : {Case{ENOSPC, false}, Case{EIO, false}, Case{EOPNOTSUPP, true}}) {
    SCOPED_TRACE(std::strerror(c.err));
    fixtures::writeFile(path, original);
    file.rewind();
    int writes = 0;
    calls.onFallocate = [&](int, int, off_t, off_t) {
      errno = c.err;
      return -1;
    };
    calls.onPwrite = [&](int fd, const void* buf, std::size_t n, off_t at) {
      ++writes;
      return ::pwrite(fd, buf, n, at);
    };
    const std::string message = messageOf([&] { rewriteRecordOne(); });
    if (c.written) {
      EXPECT_EQ(message, "(no error)");  // a file system that cannot reserve is still written
      EXPECT_EQ(readFile(path), edited());
    } else {
      EXPECT_NE(message.find(std::strerror(c.err)), std::string::npos) << message;
      EXPECT_EQ(writes, 0);
      EXPECT_EQ(readFile(path), original);
    }
  }
}

TEST_F(PlayerFileFaults, SparseFileIsReservedWithoutGrowingOrFillingItsHoles) {
  // A league whose blocks were never allocated, as a copy made with holes leaves it.
  const auto sparse = dir / "player02.lge";
  constexpr off_t kLength = 1024 * 1024;
  fixtures::writeFile(sparse, {});
  ASSERT_EQ(::truncate(sparse.c_str(), kLength), 0);
  struct stat st{};
  ASSERT_EQ(::stat(sparse.c_str(), &st), 0);
  if (st.st_blocks * 512 >= kLength) GTEST_SKIP() << "this file system keeps no holes";
  off_t reserved = -1;
  calls.onFallocate = [&](int fd, int mode, off_t at, off_t length) {
    reserved = length;
    return calls.SystemCalls::fallocate(fd, mode, at, length);
  };
  PlayerFile f;
  ASSERT_TRUE(f.open(sparse.string()));
  PlayerRecord buf;
  f.readNext(buf);
  buf.setRating(0, 60);
  f.rewriteLast(buf);
  ASSERT_EQ(::stat(sparse.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kLength);
  EXPECT_EQ(reserved, static_cast<off_t>(kRecordSize)) << "the record written, and no more";
  EXPECT_LT(st.st_blocks * 512, kLength / 2) << "the rest of the file is left a hole";
}

TEST_F(PlayerFileFaults, FileCutBetweenMeasuringAndWritingNeverEndsLonger) {
  // Record 1 lies at 160..319 of 640 bytes. Another program cuts the file to `cutTo` just
  // before the write lands.
  struct Case { const char* name; off_t cutTo; off_t length; bool recordWritten; };
  const std::vector<Case> cases{
      {"cut where the record starts", 160, 160, false},
      {"cut inside the record", 200, 160, false},
      {"cut after the record", 400, 400, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::writeFile(path, original);
    file.rewind();
    bool cut = false;
    calls.onPwrite = [&](int fd, const void* buf, std::size_t n, off_t at) {
      if (!cut) {
        EXPECT_EQ(::truncate(path.c_str(), c.cutTo), 0);
        cut = true;
      }
      return ::pwrite(fd, buf, n, at);
    };
    const std::string message = messageOf([&] { rewriteRecordOne(); });
    EXPECT_NE(message.find("another program shortened the league while it was written"), std::string::npos)
        << message;
    const Bytes now = readFile(path);
    EXPECT_EQ(static_cast<off_t>(now.size()), c.length);
    const Bytes want = c.recordWritten ? edited() : original;
    EXPECT_TRUE(std::equal(now.begin(), now.end(), want.begin())) << "no byte but the record's changed";
  }
}

TEST_F(PlayerFileFaults, FailedFstatIsReportedAsItself) {
  calls.onFstat = [](int, struct stat*) {
    errno = EIO;
    return -1;
  };
  PlayerFile other;
  errno = 0;
  EXPECT_FALSE(other.open(path.string()));
  EXPECT_EQ(errno, EIO) << "not taken for a file that is not regular";
  for (const auto& [name, operation] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"count", [&] { file.recordCount(); }},
           {"seek", [&] { file.seekRecord(1); }},
           {"write", [&] { rewriteRecordOne(); }},
       }) {
    SCOPED_TRACE(name);
    file.rewind();
    const std::string message = messageOf(operation);
    EXPECT_NE(message.find("cannot measure " + path.string() + ": Input/output error"), std::string::npos)
        << message;
  }
  calls.onFstat = nullptr;
  EXPECT_EQ(readFile(path), original);
}

TEST_F(PlayerFileFaults, FailedCloseIsReportedOnceAndTheFileIsClosedAllTheSame) {
  int closes = 0;
  calls.onClose = [&](int fd) {
    ++closes;
    ::close(fd);  // as on a network file system: the descriptor goes, a deferred write failed
    errno = EIO;
    return -1;
  };
  const std::string message = messageOf([&] { file.close(); });
  EXPECT_EQ(message, "cannot close " + path.string() + ": Input/output error");
  EXPECT_FALSE(file.isOpen());
  file.close();  // nothing left to close
  {
    PlayerFile quiet;
    ASSERT_TRUE(quiet.open(path.string()));
  }  // destroying it closes without throwing
  EXPECT_EQ(closes, 2);
}

}  // namespace
}  // namespace tav
