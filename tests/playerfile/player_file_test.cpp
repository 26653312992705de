/*
 * Exercises PlayerFile, which reads a league file as consecutive 160-byte records. It counts only
 * whole records, opens only existing regular files, moves by record index, and rewrites in place
 * only the full record read last. WriteLock tests use two openings of one file, and a forked
 * process, to show that a write takes the lock itself and is refused while another holder has it.
 * Each test writes its league into its own TempDir, so no state crosses tests.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <utility>

#include "fixtures.h"
#include "playerfile/player_file.h"

namespace tav {
namespace {

using fixtures::leagueBytes;
using fixtures::makeRecord;
using fixtures::readFile;
using fixtures::TempDir;
using fixtures::writeFile;

std::vector<PlayerRecord> threeRecords() { return {makeRecord(0, 4), makeRecord(1, 5), makeRecord(2, 16)}; }

TEST(PlayerFile, CountsWholeRecordsOnly) {
  TempDir dir;
  struct Case { std::size_t bytes; std::uint32_t records; };
  // Counts drop any partial tail: 159 bytes make 0 records, 161 make 1, and 480 + 80 = 560 bytes
  // make 3, since 560 / 160 = 3.5.
  for (auto c : {Case{0, 0}, Case{159, 0}, Case{160, 1}, Case{161, 1}, Case{319, 1}, Case{320, 2}, Case{480 + 80, 3}}) {
    writeFile(dir / "player01.lge", std::vector<std::uint8_t>(c.bytes, 0x41));
    PlayerFile f;
    ASSERT_TRUE(f.open((dir / "player01.lge").string()));
    EXPECT_EQ(f.recordCount(), c.records) << c.bytes << " bytes";
    EXPECT_EQ(f.tell(), 0);
  }
  // Past the longest length a 32-bit byte count gives, the count stays at that length's
  // 26,843,545 records (a sparse file takes no room).
  std::filesystem::resize_file(dir / "player01.lge", 0x1'0000'0000ull + 5 * kRecordSize);
  PlayerFile f;
  ASSERT_TRUE(f.open((dir / "player01.lge").string()));
  // The true length, 4,294,967,296 + 800 bytes, would hold 26,843,550 records. Capped at
  // 4,294,967,295 bytes it holds 4,294,967,295 / 160 = 26,843,545.6, so 26,843,545 whole records.
  EXPECT_EQ(f.recordCount(), 26'843'545u);
}

TEST(PlayerFile, NeverCreatesAndOpensOnlyRegularFiles) {
  TempDir dir;
  PlayerFile f;
  EXPECT_FALSE(f.open((dir / "missing.lge").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.lge"));
  EXPECT_FALSE(f.open(dir.path().string()));
  EXPECT_FALSE(f.isOpen());
  writeFile(dir / "ro.lge", leagueBytes(threeRecords()));
  ::chmod((dir / "ro.lge").c_str(), 0444);
  // Root ignores the mode bits and would open the read-only file for writing, so the refusal is
  // checked only for other users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(f.open((dir / "ro.lge").string()));
  }
}

TEST(PlayerFile, ReadsInOrderAndDeliversShortReadsAtTheEnd) {
  TempDir dir;
  auto recs = threeRecords();
  writeFile(dir / "p.lge", leagueBytes(recs, {1, 2, 3}));
  PlayerFile f;
  ASSERT_TRUE(f.open((dir / "p.lge").string()));
  PlayerRecord buf;
  for (const auto& r : recs) {
    // The league has a 3-byte tail after the three records. Each full read returns 160, then the
    // tail comes back as a short read of 3 and end of file as 0.
    EXPECT_EQ(f.readNext(buf), kRecordSize);
    EXPECT_EQ(buf.bytes(), r.bytes());
  }
  auto last = buf;
  EXPECT_EQ(f.readNext(buf), 3u);
  EXPECT_EQ(buf.bytes()[0], 1);
  // A short read fills only the bytes it got. Byte 3 and beyond keep the previous record's
  // contents.
  EXPECT_EQ(buf.bytes()[3], last.bytes()[3]);  // the rest keeps what it held
  buf = last;
  EXPECT_EQ(f.readNext(buf), 0u);
  EXPECT_EQ(buf.bytes(), last.bytes());
}

TEST(PlayerFile, SeekFindsARecordByIndex) {
  TempDir dir;
  std::vector<PlayerRecord> recs;
  for (std::uint16_t i = 0; i < 8; ++i) recs.push_back(makeRecord(i, static_cast<std::uint8_t>(i)));
  writeFile(dir / "p.lge", leagueBytes(recs));
  PlayerFile f;
  ASSERT_TRUE(f.open((dir / "p.lge").string()));
  PlayerRecord buf;
  f.seekRecord(5);
  // Record 5 starts at 5 × 160 = 800.
  EXPECT_EQ(f.tell(), 800);
  f.readNext(buf);
  EXPECT_EQ(buf.bytes(), recs[5].bytes());
  f.seekRecord(0);
  EXPECT_EQ(f.tell(), 0);
  f.rewind();
  f.readNext(buf);
  EXPECT_EQ(buf.bytes(), recs[0].bytes());
}

TEST(PlayerFile, RewriteLastReplacesExactlyTheRecordJustRead) {
  TempDir dir;
  auto recs = threeRecords();
  const std::vector<std::uint8_t> tail{9, 9, 9, 9};
  writeFile(dir / "p.lge", leagueBytes(recs, tail));
  PlayerFile f;
  ASSERT_TRUE(f.open((dir / "p.lge").string()));
  PlayerRecord buf;
  f.readNext(buf);
  f.readNext(buf);
  buf.setRating(3, 77);
  f.rewriteLast(buf);
  // After reading records 0 and 1 and rewriting record 1, the position is 2 × 160 = 320, the start
  // of record 2. The rewrite moves it neither back nor on.
  EXPECT_EQ(f.tell(), 320);
  f.readNext(buf);
  EXPECT_EQ(buf.bytes(), recs[2].bytes());  // the position stayed after the rewritten record

  recs[1].setRating(3, 77);
  EXPECT_EQ(readFile(dir / "p.lge"), leagueBytes(recs, tail));
}

TEST(PlayerFile, RefusesWritesThatWouldLandElsewhereOrGrowTheFile) {
  TempDir dir;
  auto recs = threeRecords();
  const std::vector<std::uint8_t> tail{7, 7};
  auto original = leagueBytes(recs, tail);
  writeFile(dir / "p.lge", original);
  PlayerFile f;
  ASSERT_TRUE(f.open((dir / "p.lge").string()));
  PlayerRecord buf = recs[0];

  // Nothing read yet, or just rewound or sought.
  EXPECT_THROW(f.rewriteLast(buf), FileError);
  f.seekRecord(1);
  EXPECT_THROW(f.rewriteLast(buf), FileError);

  // With three records the valid indexes are 0..2. Index 3, negatives and the extremes of a 16-bit
  // value are all refused.
  for (std::int64_t bad : {-1LL, 3LL, 32767LL, -32768LL}) EXPECT_THROW(f.seekRecord(bad), FileError) << bad;

  // A short read at the end: the partial record is never written.
  f.rewind();
  for (int i = 0; i < 3; ++i) f.readNext(buf);
  // The 2-byte tail is a short read. Neither it nor the empty read after it leaves a full record
  // that rewriteLast could write.
  EXPECT_EQ(f.readNext(buf), 2u);
  EXPECT_THROW(f.rewriteLast(buf), FileError);
  EXPECT_EQ(f.readNext(buf), 0u);
  EXPECT_THROW(f.rewriteLast(buf), FileError);

  // Another program shortened the file after the read.
  f.rewind();
  f.readNext(buf);
  f.readNext(buf);
  // Record 1 lies at 160..319, so a cut to 200 falls inside it. The refused rewrite must neither
  // restore those bytes nor grow the file back.
  ASSERT_EQ(::truncate((dir / "p.lge").c_str(), 200), 0);
  EXPECT_THROW(f.rewriteLast(buf), FileError);
  EXPECT_EQ(std::filesystem::file_size(dir / "p.lge"), 200u);
  original.resize(200);
  EXPECT_EQ(readFile(dir / "p.lge"), original);
}

TEST(PlayerFile, ReadOnlyAccessReadsButNeverWrites) {
  TempDir dir;
  const auto original = leagueBytes(threeRecords());
  writeFile(dir / "p.lge", original);
  PlayerFile f;
  ASSERT_TRUE(f.open((dir / "p.lge").string(), PlayerFile::Access::ReadOnly));
  PlayerRecord buf;
  EXPECT_EQ(f.recordCount(), 3u);
  EXPECT_EQ(f.readNext(buf), kRecordSize);
  buf.setRating(0, 99);
  EXPECT_THROW(f.rewriteLast(buf), FileError);
  EXPECT_EQ(readFile(dir / "p.lge"), original);
}

TEST(PlayerFile, RefusesAPipeWithoutWaitingForAWriter) {
  TempDir dir;
  const auto fifo = dir / "player01.lge";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (auto access : {PlayerFile::Access::ReadOnly, PlayerFile::Access::ReadWrite}) {
    // The open runs on its own thread so that a blocking open of the FIFO shows up as a 10-second
    // timeout instead of hanging the test.
    auto opening = std::async(std::launch::async, [&] {
      PlayerFile f;
      errno = 0;
      const bool opened = f.open(fifo.string(), access);
      return std::pair{opened, errno};
    });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // A non-blocking writer opening at the FIFO succeeds while the stuck reader waits, which
      // releases it so the thread can end before the failure is reported.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets the waiting open go on
      opening.wait();
      ::close(writer);
      FAIL() << "the open waited for a writer";
    }
    const auto [opened, err] = opening.get();
    EXPECT_FALSE(opened);
    EXPECT_EQ(err, EINVAL);
  }
}

// Other openings of the league stand for other programs: the lock belongs to an open file,
// so two in one process keep each other out as two processes would.
class WriteLockTest : public ::testing::Test {
 protected:
  // Two openings of the same file act as two programs that share the lock.
  void SetUp() override {
    writeFile(path, original);
    ASSERT_TRUE(file.open(path.string()));
    ASSERT_TRUE(other.open(path.string()));
  }
  // Reads the first record and writes it back with rating 0 changed.
  void editFirstRecord() {
    PlayerRecord buf;
    file.rewind();
    file.readNext(buf);
    buf.setRating(0, 77);
    file.rewriteLast(buf);
  }
  // Taking the lock must throw, and the message must name the other writer. Merely constructing
  // WriteLock is the probe.
  static void expectLockedOut(PlayerFile& f) {
    try {
      PlayerFile::WriteLock lock(f);
      ADD_FAILURE() << "the lock was free";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("another program is writing the league"), std::string::npos) << e.what();
    }
  }

  TempDir dir;
  std::filesystem::path path = dir / "player01.lge";
  std::vector<std::uint8_t> original = leagueBytes(threeRecords());
  PlayerFile file;
  PlayerFile other;
};

TEST_F(WriteLockTest, KeepsOtherWritersOutWhileHeldAndNoLonger) {
  {
    PlayerFile::WriteLock held(other);
    EXPECT_THROW(editFirstRecord(), FileError);
    EXPECT_EQ(readFile(path), original);
    expectLockedOut(file);
  }
  // Once the other holder's scope ends, the write succeeds. Rating 0 sits at kRatingOffset, the
  // first rating byte of record 0.
  editFirstRecord();  // a write takes the lock for itself and lets it go
  EXPECT_EQ(readFile(path)[kRatingOffset], 77);
  PlayerFile::WriteLock now(other);
}

TEST_F(WriteLockTest, NestedLocksHoldUntilTheOutermostEnds) {
  {
    // The inner lock's release must not free the file while the outer one still holds it.
    PlayerFile::WriteLock outer(file);
    { PlayerFile::WriteLock inner(file); }
    editFirstRecord();
    expectLockedOut(other);
  }
  PlayerFile::WriteLock now(other);
}

TEST_F(WriteLockTest, ClosingReleasesItAndReadingNeedsNone) {
  PlayerFile reader;
  ASSERT_TRUE(reader.open(path.string(), PlayerFile::Access::ReadOnly));
  // Only a read-write opening can take the write lock, yet this reader still reads while the
  // writer holds it. Closing the holder frees the lock for other.
  EXPECT_THROW(PlayerFile::WriteLock{reader}, FileError);  // a read-only file is never written
  {
    PlayerFile::WriteLock held(file);
    PlayerRecord buf;
    EXPECT_EQ(reader.readNext(buf), kRecordSize);
    file.close();
    PlayerFile::WriteLock now(other);
  }
}

TEST_F(WriteLockTest, AnotherProcessHoldingARecordLockKeepsWritesOut) {
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child takes an fcntl write lock with l_start and l_len 0, which covers the whole file. It
  // reports success through ready and keeps the lock until done delivers a byte.
  if (child == 0) {
    // A program of another kind: the classic process-owned lock on the whole file.
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    char c = ::fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0;
    if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) != 1) _exit(1);
    _exit(0);
  }
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 1);
  expectLockedOut(file);
  EXPECT_THROW(editFirstRecord(), FileError);
  EXPECT_EQ(readFile(path), original);
  // Only after the parent's checks does it let the child exit and release the lock, so the final
  // edit must then succeed.
  ASSERT_EQ(::write(done[1], &locked, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  editFirstRecord();
  EXPECT_EQ(readFile(path)[kRatingOffset], 77);
}

TEST(PlayerFile, OperationsWithoutAnOpenFileAreErrors) {
  PlayerFile f;
  PlayerRecord buf;
  EXPECT_THROW(f.recordCount(), FileError);
  EXPECT_THROW(f.readNext(buf), FileError);
  EXPECT_THROW(f.rewriteLast(buf), FileError);
  f.close();  // closing nothing is fine
}

}  // namespace
}  // namespace tav
