// An adversary against the change history: random commands of tavrolin-cli, some killed at a
// chosen system call or at a random moment, some met by a failing or short system call, some
// by a damaged history or by another writer at the same time. After every round the history and the league agree: reverting every
// change the history lists, newest first, gives back the original league; and now and then
// the real undo does so, change by change, to the byte.
//
// The suite runs a short loop; a long one by hand, with a seed of its own:
//   TAVROLIN_AGREEMENT_ROUNDS=20000 TAVROLIN_AGREEMENT_SEED=7 build/tests/cli/history_agreement_test
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "cli_harness.h"
#include "fixtures.h"
#include "history/history.h"
#include "playerfile/system_calls.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::uint64_t fromEnvironment(const char* name, std::uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : otherwise;
}

// The file layer's system calls counted; the n-th of one kind (or of any) fails, comes up
// short, or kills the process where it stands.
struct Adversary : SystemCalls {
  enum Call { Open, Pread, Pwrite, Fstat, Fallocate, Ftruncate, Fdatasync, Fsync, Fcntl, Close, Any };
  enum Act { Fail, Short, Kill };
  Adversary(Call call, int nth, Act act, int err) : call(call), nth(nth), act(act), err(err) {}

  bool strike(Call c) {
    if (struck || (call != Any && c != call) || ++seen != nth) return false;
    struck = true;
    if (act == Kill) ::raise(SIGKILL);
    errno = err;
    return true;
  }
  int open(const char* path, int flags) override { return strike(Open) ? -1 : SystemCalls::open(path, flags); }
  ssize_t pread(int fd, void* buf, std::size_t n, off_t at) override {
    if (!strike(Pread)) return SystemCalls::pread(fd, buf, n, at);
    return act == Short && n > 1 ? SystemCalls::pread(fd, buf, n / 2, at) : -1;
  }
  ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
    if (!strike(Pwrite)) return SystemCalls::pwrite(fd, buf, n, at);
    return act == Short && n > 1 ? SystemCalls::pwrite(fd, buf, n / 2, at) : -1;
  }
  int fstat(int fd, struct stat* st) override { return strike(Fstat) ? -1 : SystemCalls::fstat(fd, st); }
  int fallocate(int fd, int mode, off_t at, off_t n) override {
    return strike(Fallocate) ? -1 : SystemCalls::fallocate(fd, mode, at, n);
  }
  int ftruncate(int fd, off_t n) override { return strike(Ftruncate) ? -1 : SystemCalls::ftruncate(fd, n); }
  int fdatasync(int fd) override { return strike(Fdatasync) ? -1 : SystemCalls::fdatasync(fd); }
  int fsync(int fd) override { return strike(Fsync) ? -1 : SystemCalls::fsync(fd); }
  int fcntl(int fd, int command, struct flock* lock) override {
    return strike(Fcntl) ? -1 : SystemCalls::fcntl(fd, command, lock);
  }
  int close(int fd) override {
    if (!strike(Close)) return SystemCalls::close(fd);
    SystemCalls::close(fd);  // gone all the same, as close leaves it
    errno = err;
    return -1;
  }

  Call call;
  int nth;
  Act act;
  int err;
  int seen = 0;
  bool struck = false;
};

class HistoryAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    // The quarterbacks and others lie 17 records apart: a pass writes many runs, so that a
    // fault or a kill can stop it between two.
    std::vector<PlayerRecord> records = fixtures::sampleLeague(400, static_cast<std::uint32_t>(seed));
    for (std::size_t i = 0; i < records.size(); ++i) fixtures::setPosition(records[i], static_cast<std::uint8_t>(i % 17));
    original = fixtures::leagueBytes(records, {1, 2, 3});
    fixtures::writeFile(path, original);
  }

  template <class T>
  T pick(T low, T high) {
    return std::uniform_int_distribution<T>(low, high)(rng);
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
  std::uint32_t records() const { return static_cast<std::uint32_t>(original.size() / kRecordSize); }

  std::vector<std::string> randomCommand() {
    static const std::vector<std::string> positions{"C", "G",  "T",  "TE",  "QB", "RB", "FB", "WR", "P",
                                                    "K", "DT", "DE", "OLB", "MLB", "CB", "SS", "FS"};
    static const std::vector<std::string> amounts{"speed", "tackling", "pass-block", "hands", "fight-block", "injury"};
    const std::string file = path.string();
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2: {
        std::string ticked = positions[pick<std::size_t>(0, positions.size() - 1)];
        if (chance(0.4)) ticked += "," + positions[pick<std::size_t>(0, positions.size() - 1)];
        std::vector<std::string> args{"adjust", file, "--positions", ticked};
        for (int k = pick(1, 2); k > 0; --k)
          args.push_back("--" + amounts[pick<std::size_t>(0, amounts.size() - 1)] + "=" + std::to_string(pick(-30, 30)));
        return args;
      }
      case 3:
      case 4:
        return {"set", file, "--record", std::to_string(pick<std::uint32_t>(0, records() - 1)), "--rating",
                "SLOT" + std::to_string(pick(0, 19)), "--value", std::to_string(pick(0, 150))};
      case 5: {
        std::string csv = "record,SLOT3,SLOT11\n";
        const std::uint32_t first = pick<std::uint32_t>(0, records() - 5);
        for (std::uint32_t r = first; r < first + pick<std::uint32_t>(1, 4); ++r)
          csv += std::to_string(r) + "," + std::to_string(pick(0, 120)) + "," + std::to_string(pick(0, 120)) + "\n";
        fixtures::writeFile(csvPath, {csv.begin(), csv.end()});
        return {"import", file, csvPath.string()};
      }
      case 6:
        return {"redo", file};
      case 7:
      case 8:
        if (chance(0.5)) return {"undo", file};
        return {"undo", file, "--change", std::to_string(pick<std::int64_t>(1, lastId() + 1))};
      default:
        return {"history", file};
    }
  }

  std::int64_t lastId() {
    const auto entries = ChangeHistory(path.string()).read(ChangeHistory::Changes::Counted);
    return entries.empty() ? 0 : entries.back().id;
  }

  static int runInProcess(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    return cli::run(args, out, err);
  }

  // In a child process of its own, which the adversary may kill.
  static pid_t startInChild(const std::vector<std::string>& args, Adversary* adversary) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::optional<SystemCallsOverride> installed;
      if (adversary) installed.emplace(*adversary);
      ::_exit(runInProcess(args));
    }
    return pid;
  }

  // Its exit status; -1 when it was killed.
  static int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A history that undo must refuse, however the damage lies: writers then write nothing.
  Bytes damaged(const Bytes& history) {
    Bytes out = history;
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i + 1 < out.size(); ++i)
      if (out[i] == '\n') lineStarts.push_back(i + 1);
    const auto append = [&out](const std::string& line) { out.insert(out.end(), line.begin(), line.end()); };
    switch (pick(0, 3)) {
      case 0:
        append(R"({"id":999,"time":"t","source":"cli","action":"adjust","players":1,"ratings":1,"changes":[[4,25,60,61]]})" "\n");
        break;
      case 1:
        append("{\"id\":\n");
        break;
      case 2: {  // a NUL byte within a line
        const std::size_t line = pick<std::size_t>(0, lineStarts.size() - 1);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(lineStarts[line] + 1), '\0');
        break;
      }
      default: {  // a change twice: its id no longer counts up
        if (lineStarts.size() < 2) return damaged(history);
        const std::size_t line = pick<std::size_t>(1, lineStarts.size() - 1);
        const std::size_t end = line + 1 < lineStarts.size() ? lineStarts[line + 1] : out.size();
        out.insert(out.end(), history.begin() + static_cast<std::ptrdiff_t>(lineStarts[line]),
                   history.begin() + static_cast<std::ptrdiff_t>(end));
      }
    }
    return out;
  }

  // The league holds the original but for ratings, and reverting every change the history
  // lists, newest first, gives the original back: a rating at its new value goes back to its
  // old, one at its old value needs nothing (a change cut short), any other disagrees.
  void expectAgreement(const std::string& round) {
    const Bytes now = fixtures::readFile(path);
    ASSERT_EQ(now.size(), original.size()) << round;
    Bytes reverted = now;
    std::vector<HistoryEntry> entries;
    try {
      entries = ChangeHistory(path.string()).read();
    } catch (const HistoryError& e) {
      FAIL() << round << ": the history is not trusted: " << e.what();
    }
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
      for (const RatingChange& c : e->changes) {
        std::uint8_t& rating = reverted[c.record * kRecordSize + kRatingOffset + c.slot];
        ASSERT_TRUE(rating == c.newValue || rating == c.oldValue)
            << round << ": change " << e->id << " says record " << c.record << " slot " << int{c.slot} << " went "
            << int{c.oldValue} << " -> " << int{c.newValue} << ", the league holds " << int{rating};
        rating = c.oldValue;
      }
    ASSERT_EQ(reverted, original) << round << ": the history lists less than the league holds";
  }

  // The real undo, every change newest first: the original league to the byte.
  void undoEverything(const std::string& round) {
    bool recorded = false;
    for (std::int64_t id = lastId(); id >= 1; --id) {
      std::ostringstream out, err;
      const int status = cli::run({"undo", path.string(), "--change", std::to_string(id)}, out, err);
      ASSERT_TRUE(status == 0 || status == 2) << round << ": undo of change " << id << ": " << err.str();
      recorded = recorded || status == 0;
    }
    ASSERT_EQ(fixtures::readFile(path), original) << round << ": undoing everything";
    const fs::path history = ChangeHistory(path.string()).path();
    EXPECT_FALSE(recorded && fs::exists(history.string() + ".new")) << round << ": a temporary file outlived the writers";
    fs::remove(history);
  }

  const std::uint64_t seed = fromEnvironment("TAVROLIN_AGREEMENT_SEED", 1);
  const std::uint64_t rounds = fromEnvironment("TAVROLIN_AGREEMENT_ROUNDS", 300);
  std::mt19937_64 rng{seed};
  fixtures::StateHome state;
  fixtures::TempDir dir;
  fs::path path = dir / "player01.lge";
  fs::path csvPath = dir / "ratings.csv";
  Bytes original;
};

TEST_F(HistoryAgreement, KillsFaultsAndDamageNeverPartTheHistoryFromTheLeague) {
  std::map<std::string, int> tally;
  for (std::uint64_t round = 1; round <= rounds; ++round) {
    const std::vector<std::string> command = randomCommand();
    std::string name = "seed " + std::to_string(seed) + ", round " + std::to_string(round) + " (" + command[0] + ")";
    const int mode = pick(0, 19);
    if (mode < 8) {
      ++tally["plain"];
      runInProcess(command);
    } else if (mode < 12) {
      ++tally["faults"];
      const auto call = static_cast<Adversary::Call>(pick(0, static_cast<int>(Adversary::Close)));
      const int err = std::array{EIO, ENOSPC, EINTR}[pick(0, 2)];
      Adversary adversary(call, pick(1, 8), chance(0.3) ? Adversary::Short : Adversary::Fail, err);
      SystemCallsOverride installed(adversary);
      runInProcess(command);
      if (adversary.struck)
        name += ": call " + std::to_string(adversary.call) + " #" + std::to_string(adversary.nth) + (adversary.act == Adversary::Short ? " short" : " failed") + " with " + std::strerror(err);
    } else if (mode < 15) {
      Adversary adversary(Adversary::Any, pick(1, 120), Adversary::Kill, 0);
      tally[waitFor(startInChild(command, &adversary)) < 0 ? "killed at a system call" : "ran to its end in a child"]++;
    } else if (mode < 17) {
      const pid_t pid = test::startCliProgram(command);
      std::this_thread::sleep_for(std::chrono::microseconds(pick(0, 6000)));
      ::kill(pid, SIGKILL);
      tally[waitFor(pid) < 0 ? "killed at a moment" : "ended before its kill"]++;
    } else if (mode < 18) {
      // Two writers at once: the lock lets one through at a time and refuses the other.
      const pid_t one = test::startCliProgram(command), other = startInChild(randomCommand(), nullptr);
      waitFor(one);
      waitFor(other);
      ++tally["two at once"];
    } else {
      const fs::path history = ChangeHistory(path.string()).path();
      if (!fs::exists(history) || command[0] == "history") continue;
      ++tally["a damaged history"];
      const Bytes intact = fixtures::readFile(history), league = fixtures::readFile(path);
      const Bytes bad = damaged(intact);
      fixtures::writeFile(history, bad);
      runInProcess(command);  // refused, unless it had nothing to change
      EXPECT_EQ(fixtures::readFile(path), league) << name << ": written beside a damaged history";
      EXPECT_EQ(fixtures::readFile(history), bad) << name << ": appended to a damaged history";
      fixtures::writeFile(history, intact);
    }
    expectAgreement(name);
    if (HasFatalFailure()) return;
    if (chance(0.04) || round == rounds) {
      ++tally["undone to the original"];
      undoEverything(name);
      if (HasFatalFailure()) return;
    }
  }
  std::cout << rounds << " rounds, seed " << seed << ":";
  for (const auto& [what, count] : tally) std::cout << " " << what << " " << count << ";";
  std::cout << "\n";
}

}  // namespace
}  // namespace tav
