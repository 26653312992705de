// tavrolin-cli when its surroundings misbehave: files that cannot be read whole, FIFOs,
// numbers longer than a field, standard output that cannot be written, and leagues larger
// than the memory it may use.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>

#include "cli/cli.h"
#include "cli_test_support.h"
#include "playerfile/system_calls.h"

namespace tav::test {
namespace {

using fixtures::makeRecord;
using fixtures::readFile;

std::vector<std::string> setSpeed(const std::string& path, const std::string& value) {
  return {"set", path, "--record", "0", "--rating", "SPEED", "--value", value};
}

// ---- files that cannot be read whole ------------------------------------------------------

// One system call fails on one file only, told by the path that its descriptor leads to.
struct FailingOn : SystemCalls {
  enum Call { Fstat, PreadPastTheFirstChunk, Close };
  FailingOn(const std::string& path, Call call) : target(std::filesystem::canonical(path)), call(call) {}

  bool onTarget(int fd) const {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec) == target;
  }
  int fstat(int fd, struct stat* st) override {
    if (call == Fstat && onTarget(fd)) return errno = EIO, -1;
    return SystemCalls::fstat(fd, st);
  }
  ssize_t pread(int fd, void* buf, std::size_t n, off_t at) override {
    if (call == PreadPastTheFirstChunk && at > 0 && onTarget(fd)) return errno = EIO, -1;
    return SystemCalls::pread(fd, buf, n, at);
  }
  int close(int fd) override {
    const bool fail = call == Close && onTarget(fd);
    const int result = SystemCalls::close(fd);
    if (fail) return errno = EIO, -1;
    return result;
  }

  std::filesystem::path target;
  Call call;
};

// The CSV's rows past its first chunk would be lost to a read error, and the row cut in two
// would import a rating that no one wrote; nothing is written instead.
TEST_F(CliFileTest, CsvThatCannotBeReadWholeIsAFileErrorAndWritesNothing) {
  const auto recs = fixtures::sampleLeague(1000, 3);
  const auto path = league("player01.lge", recs);
  const auto bytes = readFile(path);
  const auto when = mtime(path);
  // An edit in the first row, which an import of the chunk that could be read would write.
  std::string edited = runCli({"export", path}).out;
  ASSERT_GT(edited.size(), 64u * 1024);
  const auto rowEnd = edited.find("\r\n", edited.find("\r\n") + 2);
  const auto cell = edited.rfind(',', rowEnd) + 1;
  edited.replace(cell, rowEnd - cell, recs[0].rating(19) == 77 ? "78" : "77");
  const auto csv = text("a.csv", edited);
  struct Case { FailingOn::Call call; std::string message; };
  for (const auto& c : {Case{FailingOn::PreadPastTheFirstChunk, "cannot read: Input/output error"},
                        Case{FailingOn::Fstat, "cannot examine: Input/output error"},
                        Case{FailingOn::Close, "cannot close: Input/output error"}}) {
    SCOPED_TRACE(c.message);
    FailingOn failing(csv, c.call);
    SystemCallsOverride installed(failing);
    auto r = runCli({"import", path, csv});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(csv + ": " + c.message), std::string::npos) << r.err;
    expectOneErrorLine(r);
    expectUntouched(path, bytes, when);
  }
}

TEST_F(CliFileTest, CsvLargerThanAnyLeaguesIsRefused) {
  const auto path = league("player01.lge", fixtures::sampleLeague(3));
  const auto bytes = readFile(path);
  const auto csv = text("huge.csv", "record,SPEED\r\n0,60\r\n");
  std::filesystem::resize_file(csv, (64u << 20) + 1);  // sparse: quick to make
  auto r = runCli({"import", path, csv});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("huge.csv: is larger than 64 MiB"), std::string::npos) << r.err;
  expectOneErrorLine(r);
  EXPECT_EQ(readFile(path), bytes);
}

// Opening a FIFO for reading waits for a writer unless told not to.
TEST_F(CliFileTest, EveryCommandRefusesAFifoWithoutWaiting) {
  const auto good = league("player01.lge", fixtures::sampleLeague(3));
  const auto csv = text("a.csv", "record,SPEED\r\n0,60\r\n");
  const auto fifo = (dir / "player02.lge").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::vector<std::string>> cases{
      {"info", fifo},
      {"export", fifo},
      {"rank", fifo, "--position", "QB", "--rating", "SPEED"},
      {"show", fifo},
      {"stats", fifo, "--position", "QB", "--rating", "SPEED"},
      {"diff", fifo, good},
      {"diff", good, fifo},
      {"import", fifo, csv},
      {"import", good, fifo},
      {"adjust", fifo, "--positions", "QB", "--dry-run"},
      {"adjust", fifo, "--positions", "QB"},
      setSpeed(fifo, "60"),
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2 % args.size()]);
    auto r = runCliProgram(args);
    EXPECT_EQ(r.status, args[0] == "diff" ? 2 : 1);
    EXPECT_NE(r.err.find(fifo + ": is not a regular file"), std::string::npos) << r.err;
    expectOneErrorLine(r);
  }
}

// ---- numbers longer than a field ------------------------------------------------------------

// Cut to the field's length, each of these would be a valid number of another meaning.
TEST_F(CliFileTest, NumbersLongerThanAFieldAreRefusedNamingWhereTheyStand) {
  const auto path = league("player01.lge", {makeRecord(0, 4), makeRecord(1, 0)});
  const auto bytes = readFile(path);
  const auto when = mtime(path);
  const std::string zeros(70, '0');
  auto csv = [&](const std::string& name, const std::string& record, const std::string& speed) {
    return text(name, "record,SPEED\r\n" + record + "," + speed + "\r\n");
  };
  struct Case { std::vector<std::string> args; std::string names; };
  const std::vector<Case> cases{
      {{"set", path, "--record", zeros + "1", "--rating", "SPEED", "--value", "60"}, "--record"},
      {setSpeed(path, zeros + "77"), "--value"},
      {{"set", path, "--record", "0", "--rating", zeros + "5", "--value", "60"}, "--rating"},
      {{"adjust", path, "--positions", zeros + "4"}, "--positions"},
      {{"adjust", path, "--positions", "QB", "--speed", zeros + "5"}, "option --speed"},
      {{"import", path, csv("a.csv", zeros + "1", "60")}, "row 2, column record"},
      {{"import", path, csv("b.csv", "0", zeros + "77")}, "row 2, column SPEED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    auto r = runCli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    expectOneErrorLine(r);
    expectUntouched(path, bytes, when);
  }
}

// ---- standard output that cannot be written -------------------------------------------------

// A script that retries on 1 must not be told that a change which was made failed. A reader
// that went away is no failure when nothing was written: the command ends as SIGPIPE ends
// the standard tools.
TEST_F(CliFileTest, AReportLostAfterAChangeExitsFour) {
  const std::vector<PlayerRecord> recs{makeRecord(0, 4), makeRecord(1, 4)};
  struct Case {
    std::string name;
    std::vector<std::string> args;  // "@" stands for the league
    int status;
    bool changes;
  };
  const std::vector<Case> cases{
      {"set", setSpeed("@", "61"), 4, true},
      {"adjust", {"adjust", "@", "--positions", "QB", "--speed", "3"}, 4, true},
      {"adjust json", {"adjust", "@", "--positions", "QB", "--speed", "3", "--format", "json"}, 4, true},
      {"import", {"import", "@", "@csv"}, 4, true},
      {"set to the value it has", setSpeed("@", "50"), 1, false},
      {"adjust dry run", {"adjust", "@", "--positions", "QB", "--speed", "3", "--dry-run"}, 1, false},
      {"info", {"info", "@"}, 1, false},
  };
  for (const auto output : {ProgramSetup::Output::DevFull, ProgramSetup::Output::ClosedPipe}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + (output == ProgramSetup::Output::DevFull ? " > /dev/full" : " | closed pipe"));
      const auto path = league("player01.lge", recs);
      const auto bytes = readFile(path);
      const auto csv = text("a.csv", "record,SPEED\r\n1,70\r\n");
      auto args = c.args;
      for (auto& a : args) a = a == "@" ? path : a == "@csv" ? csv : a;
      auto r = runCliProgram(args, {output});
      EXPECT_EQ(readFile(path) != bytes, c.changes);
      if (output == ProgramSetup::Output::ClosedPipe && !c.changes) {
        EXPECT_EQ(r.signal, SIGPIPE);
        EXPECT_EQ(r.err, "");
        continue;
      }
      EXPECT_EQ(r.signal, 0) << "killed by signal " << r.signal;
      EXPECT_EQ(r.status, c.status) << r.err;
      expectOneErrorLine(r);
      if (c.status == 4) {
        EXPECT_NE(r.err.find(path + ": the change was written but its report could not be"), std::string::npos) << r.err;
      }
    }
  }
}

// tavrolin-cli export a.lge | head -1: every command that writes nothing into the league.
TEST_F(CliFileTest, AReaderThatGoesAwayEndsALookingCommandAsSigpipeDoes) {
  const auto path = league("player01.lge", {makeRecord(0, 4), makeRecord(1, 4)});
  ASSERT_EQ(runCli(setSpeed(path, "61")).status, 0);  // a change for history and undo to show
  const auto changed = readFile(path);
  const auto csv = text("a.csv", "record,SPEED\r\n1,70\r\n");
  const std::vector<std::vector<std::string>> commands{
      {"info", path},
      {"show", path},
      {"rank", path, "--position", "QB", "--rating", "SPEED"},
      {"stats", path, "--position", "QB", "--rating", "SPEED", "--format", "json"},
      {"export", path},
      {"diff", path, path},
      {"history", path},
      {"import", path, csv, "--dry-run"},
      {"undo", path, "--dry-run"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    auto r = runCliProgram(args, {ProgramSetup::Output::ClosedPipe});
    EXPECT_EQ(r.signal, SIGPIPE) << "exit " << r.status << ": " << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(path), changed);
  }
}

// A failed close of standard output, as a network file system reports a full disk, is a
// failed write of the report.
TEST_F(CliFileTest, AFailedCloseOfStandardOutputIsAFailedWrite) {
  const auto path = league("player01.lge", {makeRecord(0, 4)});
  const auto report = (dir / "report.txt").string();
  for (const auto& [value, status] : {std::pair{"61", 4}, {"61", 1}}) {  // changed, then as it is
    SCOPED_TRACE(status);
    const int fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    FailingOn failing(report, FailingOn::Close);
    SystemCallsOverride installed(failing);
    std::ostringstream out, err;
    EXPECT_EQ(cli::run(setSpeed(path, value), out, err, fd), status) << err.str();
    EXPECT_EQ(readFile(path)[kRatingOffset + 5], 61);
  }
}

// ---- leagues larger than the memory the program may use -------------------------------------

// A sparse league twice the address space the program gets: today's machines hold the
// whole of a real league easily, but a command must not need to.
TEST_F(CliFileTest, CommandsReadALeagueLargerThanTheirMemory) {
  constexpr std::uint64_t kLimit = 64u << 20;
  const auto big = (dir / "player01.lge").string();
  fixtures::writeFile(big, fixtures::leagueBytes({makeRecord(0, 4)}));
  std::filesystem::resize_file(big, 2 * kLimit + 7);  // records of zeros: centres, not rankable
  const std::uint64_t records = 2 * kLimit / kRecordSize;
  const auto csv = text("a.csv", "record,SPEED\r\n0,61\r\n");
  struct Case { std::vector<std::string> args; std::string lastLine; };
  const std::vector<Case> cases{
      {{"adjust", big, "--positions", "QB", "--dry-run"}, "1 player would be edited"},
      {{"adjust", big, "--positions", "QB", "--speed", "1"}, "1 player edited"},
      {{"import", big, csv, "--dry-run"}, "1 rating would change (dry run, nothing written)"},
      {{"diff", big, big}, "no differences"},
      {{"info", big}, "  slot 19 (SLOT19): " + std::to_string(records - 1) + " ratings outside 20..99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto r = runCliProgram(c.args, {.addressSpace = kLimit});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto end = r.out.rfind('\n', r.out.size() - 2) + 1;
    EXPECT_EQ(r.out.substr(end), c.lastLine + "\n");
  }
  EXPECT_EQ(std::filesystem::file_size(big), 2 * kLimit + 7);
}

// A sparse league far larger than the file system that holds it: a change reserves the room
// of the records it writes, not of the file, so it neither fails nor fills the disk for every
// other program. Mounting takes root; without it there is nothing to show.
TEST_F(CliFileTest, AChangeToASparseLeagueTakesTheRoomOfItsRecordsAlone) {
  fixtures::TempDir mountPoint;
  if (::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    const std::filesystem::path& at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint.path()};
  const auto big = (mountPoint / "player01.lge").string();
  fixtures::writeFile(big, fixtures::leagueBytes({makeRecord(0, 4)}));
  std::filesystem::resize_file(big, std::uint64_t{200} << 20);
  const std::uint64_t freeBefore = std::filesystem::space(mountPoint.path()).available;

  const auto r = runCliProgram({"set", big, "--record", "1000000", "--rating", "0", "--value", "70"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(big, std::ios::binary);
  in.seekg(1000000 * kRecordSize + kRatingOffset);
  EXPECT_EQ(in.get(), 70);
  EXPECT_EQ(std::filesystem::file_size(big), std::uint64_t{200} << 20);
  EXPECT_LE(freeBefore - std::filesystem::space(mountPoint.path()).available, 64u << 10) << "a page or two, not the file";
}

// Past a few thousand edited players a report waits in a temporary file until the pass ends.
TEST_F(CliFileTest, LongReportsComeOutWholeAndInOrder) {
  std::vector<PlayerRecord> recs;
  for (std::uint16_t i = 0; i < 5000; ++i) recs.push_back(makeRecord(i, 4));
  const auto path = league("player01.lge", recs), copy = league("player02.lge", recs);
  auto r = runCli({"adjust", path, "--positions", "QB", "--speed", "1", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Json j = parseJson(r.out);
  std::vector<std::size_t> listed;
  for (const auto& c : j.at("changes")) listed.push_back(c.at("record").get<std::size_t>());
  std::vector<std::size_t> all(recs.size());
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(listed, all);

  r = runCli({"diff", copy, path});
  ASSERT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5001);
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1, 7), "  4999 ");

  // That file is made where TMPDIR says, as the user keeps room for such files there.
  const char* before = std::getenv("TMPDIR");
  const std::string previous = before ? before : "";
  ::setenv("TMPDIR", (dir / "nowhere").c_str(), 1);
  r = runCli({"adjust", copy, "--positions", "QB", "--speed", "1", "--dry-run"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavrolin-cli: cannot make the temporary file of the report: No such file or directory\n");
  std::filesystem::create_directory(dir / "nowhere");
  EXPECT_EQ(runCli({"adjust", copy, "--positions", "QB", "--speed", "1", "--dry-run"}).status, 0);
  if (before)
    ::setenv("TMPDIR", previous.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

// ---- a league shortened while it is read --------------------------------------------------

// Another program cuts the league short when a read reaches record 1024, the second block
// a reader takes, keeping 50 bytes of that record.
struct ShortenedAtRecord1024 : SystemCalls {
  explicit ShortenedAtRecord1024(std::string path) : path(std::move(path)) {}
  ssize_t pread(int fd, void* buf, std::size_t n, off_t at) override {
    if (!done && static_cast<std::uint64_t>(at) >= kCut) {
      done = true;
      std::filesystem::resize_file(path, kCut + 50);
    }
    return SystemCalls::pread(fd, buf, n, at);
  }
  static constexpr std::uint64_t kCut = 1024 * kRecordSize;
  std::string path;
  bool done = false;
};

// The records before the cut were edited (or read) and stay so; the command says how many it
// never reached, and a script learns from the exit status that the pass did not end.
TEST_F(CliFileTest, ALeagueShortenedWhileItIsReadIsReported) {
  std::vector<PlayerRecord> recs;
  for (std::uint16_t i = 0; i < 1500; ++i) recs.push_back(makeRecord(i, 4));
  struct Case { std::vector<std::string> extra; std::string lastLine; bool edits; };
  const std::vector<Case> cases{
      {{"adjust", "--positions", "QB", "--speed", "1"}, "1024 players edited", true},
      {{"adjust", "--positions", "QB", "--speed", "1", "--dry-run"}, "1024 players would be edited", false},
      {{"export"}, "1023,1023,0,JOHN,SMITH,1,4,QUARTERBACK,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50\r", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastLine);
    const auto path = league("player01.lge", recs);
    auto args = c.extra;
    args.insert(args.begin() + 1, path);
    ShortenedAtRecord1024 other(path);
    SystemCallsOverride installed(other);
    auto r = runCli(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrolin-cli: " + path + ": the file was shortened while it was read: 476 records were not reached\n");
    EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), c.lastLine + "\n");
    auto expected = fixtures::leagueBytes(recs);
    expected.resize(ShortenedAtRecord1024::kCut + 50);
    for (std::size_t i = 0; c.edits && i < 1024; ++i) expected[i * kRecordSize + kRatingOffset + 5] = 51;
    EXPECT_EQ(readFile(path), expected);
  }
}

}  // namespace
}  // namespace tav::test
