// The writing commands hold the league's write lock and close the league themselves, so
// that another writer keeps them out and a failed close is reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "cli/cli_error.h"
#include "cli_test_support.h"
#include "history/history.h"
#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"
#include "writer_at_each_read.h"

namespace tav::test {
namespace {

using fixtures::makeRecord;
using fixtures::readFile;

class CliWriters : public CliFileTest {
 protected:
  void SetUp() override {
    path = league("player01.lge", {makeRecord(0, 4), makeRecord(1, 2)});
    before = readFile(path);
    when = mtime(path);
    csv = text("a.csv", "record,SPEED\r\n0,60\r\n");
  }
  // Each writing command, changing the speed of record 0 to 60.
  std::vector<std::vector<std::string>> writers() const {
    return {{"set", path, "--record", "0", "--rating", "SPEED", "--value", "60"},
            {"adjust", path, "--positions", "QB", "--speed", "10"},
            {"import", path, csv}};
  }

  std::string path, csv;
  std::vector<std::uint8_t> before;
  std::filesystem::file_time_type when;
};

TEST_F(CliWriters, AnotherWriterKeepsThemOutButNotTheReaders) {
  PlayerFile other;  // another program's opening of the league
  ASSERT_TRUE(other.open(path));
  {
    PlayerFile::WriteLock held(other);
    for (const auto& args : writers()) {
      SCOPED_TRACE(args[0]);
      const auto r = runCli(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("another program is writing the league"), std::string::npos) << r.err;
      expectOneErrorLine(r);
      expectUntouched(path, before, when);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", path}, {"rank", path, "--position", "QB", "--rating", "SPEED"},
          {"adjust", path, "--positions", "QB", "--speed", "10", "--dry-run"}}) {
      SCOPED_TRACE(args[0]);
      EXPECT_EQ(runCli(args).status, 0);
    }
  }
  // Free again, each command holds it from its first read of the league to its last write,
  // and no longer.
  for (const auto& args : writers()) {
    SCOPED_TRACE(args[0]);
    fixtures::writeFile(path, before);
    WriterAtEachRead writer(path);
    ASSERT_TRUE(writer.opened);
    {
      SystemCallsOverride installed(writer);
      const auto r = runCli(args);
      EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_GT(writer.reads, 0);
    EXPECT_EQ(writer.lockedOut, writer.reads);
    EXPECT_EQ(readFile(path)[kRatingOffset + 5], 60);
    PlayerFile::WriteLock free(writer.other);
  }
}

// Another program that takes no lock writes 77 into the speed that the commands change, at
// each read of the league in turn. Whenever it comes, its rating is never overwritten unseen:
// the league still holds 77 (the command refused, or had written before), or the command's
// change, as the history has it, starts from 77.
TEST_F(CliWriters, ARatingChangedByAnotherProgramAtAnyReadIsNeverOverwrittenUnseen) {
  auto all = writers();
  all.push_back({"undo", path});  // of the set that each of its runs makes first
  for (const auto& args : all) {
    const bool undo = args[0] == "undo";
    const auto prepare = [&] {
      fixtures::writeFile(path, before);
      if (undo) {
        ASSERT_EQ(runCli(writers()[0]).status, 0);
      }
    };
    prepare();
    WriterAtEachRead counting(path);
    {
      SystemCallsOverride installed(counting);
      ASSERT_EQ(runCli(args).status, 0);
    }
    for (int n = 1; n <= counting.reads; ++n) {
      SCOPED_TRACE(args[0] + ", another program at read " + std::to_string(n) + " of " + std::to_string(counting.reads));
      prepare();
      WriterAtEachRead other(path);
      other.atRead = [&](int read, off_t) {
        if (read == n) other.writeRating(0, 5, 77);
      };
      CliResult r;
      {
        SystemCallsOverride installed(other);
        r = runCli(args);
      }
      if (r.status != 0) {
        EXPECT_TRUE(r.err.find("record 0 was changed by another program") != std::string::npos ||
                    (undo && r.status == cli::kExitConflict))
            << r.err;
      }
      if (readFile(path)[kRatingOffset + 5] == 77) continue;
      ASSERT_EQ(r.status, 0) << r.err;
      const RatingChange seen = ChangeHistory(path).read().back().changes.at(0);
      EXPECT_EQ(seen, (RatingChange{0, 5, 77, seen.newValue}));
    }
  }
}

TEST_F(CliWriters, FailedCloseIsReported) {
  // The close that ends the writing fails, as a network file system reports a full disk.
  struct FailingClose : SystemCalls {
    ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
      wrote = true;
      return SystemCalls::pwrite(fd, buf, n, at);
    }
    int close(int fd) override {
      const int result = SystemCalls::close(fd);
      if (!wrote) return result;
      errno = EIO;
      return -1;
    }
    bool wrote = false;
  };
  for (const auto& args : writers()) {
    SCOPED_TRACE(args[0]);
    fixtures::writeFile(path, before);
    FailingClose failingClose;
    SystemCallsOverride installed(failingClose);
    const auto r = runCli(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("cannot close " + path + ": Input/output error"), std::string::npos) << r.err;
    expectOneErrorLine(r);
  }
}

}  // namespace
}  // namespace tav::test
