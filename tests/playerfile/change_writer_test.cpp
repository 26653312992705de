// The one write sequence: a plan reaches the league a run of nearby records at a time, after
// its recorder, and stops before a record that no longer holds what was planned or a write
// that fails, telling the recorder how far it got.
#include "playerfile/change_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "fixtures.h"
#include "playerfile/system_calls.h"
#include "writer_at_each_read.h"

namespace tav {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fx = fixtures;

// Counts the writes to the league. The write numbered `failing` (from 1) stores only
// `storedBeforeFailing` bytes, and the call that would store the rest finds the disk full.
struct CountedWrites : SystemCalls {
  explicit CountedWrites(ino_t league) : league(league) {}
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_ino != league) return SystemCalls::pwrite(fd, buf, n, at);
    ++writes;
    if (writes == failing && storedBeforeFailing > 0) return SystemCalls::pwrite(fd, buf, storedBeforeFailing, at);
    if (writes == failing || (writes == failing + 1 && storedBeforeFailing > 0)) {
      errno = ENOSPC;
      return -1;
    }
    return SystemCalls::pwrite(fd, buf, n, at);
  }
  ino_t league;
  int writes = 0;
  int failing = 0;
  std::size_t storedBeforeFailing = 0;
};

class ChangeWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<PlayerRecord> records;
    for (std::uint16_t i = 0; i < 700; ++i) records.push_back(fx::makeRecord(i, static_cast<std::uint8_t>(i % 17), "A", "B", 50));
    original = fx::leagueBytes(records, {7, 7});
    fx::writeFile(path, original);
    ASSERT_TRUE(file.open(path.string()));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    writes.emplace(st.st_ino);
  }
  // Changes slot 5 of each record from 50 to 60, and slot 19 of every third one as well.
  void plan(ChangeWriter& writer, const std::vector<std::uint32_t>& records) const {
    std::vector<RatingChange> changes;
    for (std::uint32_t r : records) {
      changes.push_back({r, 5, 50, 60});
      if (r % 3 == 0) changes.push_back({r, 19, 50, 21});
    }
    writer.plan(changes);
  }
  Bytes written(const std::vector<std::uint32_t>& records) const {
    Bytes bytes = original;
    for (std::uint32_t r : records) {
      bytes[r * kRecordSize + kRatingOffset + 5] = 60;
      if (r % 3 == 0) bytes[r * kRecordSize + kRatingOffset + 19] = 21;
    }
    return bytes;
  }
  // Writes the plan; what the recorder heard, if it stopped early.
  std::optional<std::size_t> write(const std::vector<std::uint32_t>& records, bool throws = false) {
    std::optional<std::size_t> stopped;
    ChangeRecorder recorder{.beforeWrite = [](const ChangeList&) {},
                            .stoppedEarly = [&](const ChangeList&, std::size_t n) { stopped = n; }};
    ChangeWriter writer(file, recorder);
    plan(writer, records);
    if (throws)
      EXPECT_THROW(writer.write(), FileError);
    else
      writer.write();
    return stopped;
  }

  fx::TempDir dir;
  std::filesystem::path path = dir / "player01.lge";
  Bytes original;
  PlayerFile file;
  std::optional<CountedWrites> writes;
};

TEST_F(ChangeWriterTest, WritesEachRunOfNearbyRecordsInOneWrite) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> records;  // in any order
    int writes;
  };
  const std::vector<Case> cases{
      {"one record", {42}, 1},
      {"adjacent records", {10, 11, 12, 13}, 1},
      {"eight unchanged records between two", {100, 109}, 1},
      {"nine unchanged records between two", {100, 110}, 2},
      {"planned out of order", {13, 400, 10, 12, 11}, 2},
      {"every other record of the file", [] {
         std::vector<std::uint32_t> r;
         for (std::uint32_t i = 0; i < 700; i += 2) r.push_back(i);
         return r;
       }(), 3},  // 256 records at most in one write
      {"the first and the last", {0, 699}, 2},
  };
  SystemCallsOverride installed(*writes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::writeFile(path, original);
    writes->writes = 0;
    EXPECT_EQ(write(c.records), std::nullopt);
    EXPECT_EQ(fx::readFile(path), written(c.records)) << "only the planned ratings change";
    EXPECT_EQ(writes->writes, c.writes);
    EXPECT_EQ(file.tell(), 0);
  }
}

TEST_F(ChangeWriterTest, StopsBeforeARecordChangedSinceItWasPlanned) {
  // Another program writes a planned rating of record 12 after the plan was made.
  test::WriterAtEachRead other(path.string());
  other.atRead = [&](int read, off_t) {
    if (read == 1) other.writeRating(12, 5, 77);
  };
  {
    SystemCallsOverride installed(other);
    EXPECT_EQ(write({10, 11, 12, 13, 300}, true), 2u) << "the changes of records 10 and 11 reached the league";
  }
  Bytes expected = written({10, 11});
  expected[12 * kRecordSize + kRatingOffset + 5] = 77;
  EXPECT_EQ(fx::readFile(path), expected);
  EXPECT_EQ(file.tell(), 0);
}

TEST_F(ChangeWriterTest, AFailedWritePutsBackItsRunAndKeepsTheRunsBefore) {
  SystemCallsOverride installed(*writes);
  writes->failing = 2;  // the run of records 300..302 fails after 200 bytes
  writes->storedBeforeFailing = 200;
  EXPECT_EQ(write({10, 11, 300, 301, 302, 500}, true), 2u);
  EXPECT_EQ(fx::readFile(path), written({10, 11}));

  fx::writeFile(path, original);
  writes->writes = 0;
  writes->failing = 1;  // nothing stored
  writes->storedBeforeFailing = 0;
  EXPECT_EQ(write({10, 11}, true), 0u);
  EXPECT_EQ(fx::readFile(path), original);
}

TEST_F(ChangeWriterTest, NothingIsWrittenBeforeTheRecorderHasTheWholePlan) {
  std::vector<std::size_t> heard;
  const auto writeWith = [&](std::function<void(const ChangeList&)> before) {
    ChangeWriter writer(file, {.beforeWrite = std::move(before)});
    plan(writer, {3, 4, 5});
    writer.write();
  };
  writeWith([&](const ChangeList& plan) {
    heard.push_back(plan.count());
    EXPECT_EQ(fx::readFile(path), original);
  });
  EXPECT_EQ(heard, std::vector<std::size_t>{4});
  EXPECT_EQ(fx::readFile(path), written({3, 4, 5}));

  fx::writeFile(path, original);
  EXPECT_THROW(writeWith([](const ChangeList&) { throw std::runtime_error("the history cannot be kept"); }),
               std::runtime_error);
  EXPECT_EQ(fx::readFile(path), original);

  // A plan that changes nothing is no change: nothing to record, nothing written.
  ChangeWriter writer(file, {.beforeWrite = [](const ChangeList&) { ADD_FAILURE() << "recorded"; }});
  writer.write();
}

TEST(ChangeWriter, AChangeTooLargeToPlanAtOnceIsWrittenInPartsOnlyTheFirstRecorded) {
  // More records than the largest league, every rating of each changing.
  constexpr std::uint32_t kRecords = 32767 + 5;
  fx::TempDir dir;
  const auto path = dir / "player01.lge";
  fx::writeFile(path, Bytes(std::size_t{kRecords} * kRecordSize, 0));
  PlayerFile file;
  ASSERT_TRUE(file.open(path.string()));
  std::vector<bool> heard;
  {
    ChangeWriter writer(file, {.beforeWrite = [&](const ChangeList& part) { heard.push_back(part.complete()); }});
    PlayerRecord zero, changed;
    for (int s = 0; s < kRatingCount; ++s) changed.setRating(s, 20);
    for (std::uint32_t r = 0; r < kRecords; ++r) writer.plan(r, zero, changed);
    writer.write();
  }
  EXPECT_EQ(heard, std::vector<bool>{false}) << "the history hears that the change is not whole";
  const Bytes now = fx::readFile(path);
  for (std::uint32_t r : {0u, 32766u, kRecords - 1}) EXPECT_EQ(now[r * kRecordSize + kRatingOffset + 19], 20) << r;
}

}  // namespace
}  // namespace tav
