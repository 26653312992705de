// The peak memory of tavrolin-cli's commands on a sparse league of 5 GiB, run as a child
// process: it stays that of a small league however large the file (loading the whole league
// took twice its size). Slow by nature: every command but import reads all 5 GiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures.h"

namespace {

constexpr std::uint64_t kLeagueBytes = 5ull << 30;

// Records of zeros but the first, a quarterback: centres that are not rankable.
struct SparseLeague {
  SparseLeague() {
    tav::fixtures::writeFile(path, tav::fixtures::leagueBytes({tav::fixtures::makeRecord(0, 4)}));
    std::filesystem::resize_file(path, kLeagueBytes + 7);
    const std::string text = "record,SPEED\r\n0,61\r\n";
    tav::fixtures::writeFile(csv, {text.begin(), text.end()});
  }
  tav::fixtures::TempDir dir;
  std::filesystem::path path = dir / "player01.lge";
  std::filesystem::path csv = dir / "a.csv";
};

SparseLeague& league() {
  static SparseLeague l;
  return l;
}

// Runs the program with its output thrown away; the peak resident memory in KiB, or -1 when
// it failed.
long peakKiB(std::vector<std::string> args) {
  std::string program = TAVROLIN_CLI_PATH;
  std::vector<char*> argv{program.data()};
  for (auto& a : args) {
    if (a == "@") a = league().path.string();
    if (a == "@csv") a = league().csv.string();
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void BM_CliPeakMemory(benchmark::State& state, std::vector<std::string> args) {
  league();  // made before the clock runs
  for (auto _ : state) {
    const long kib = peakKiB(args);
    if (kib < 0) state.SkipWithError("tavrolin-cli failed");
    state.counters["peak_MiB"] = static_cast<double>(kib) / 1024;
  }
  state.counters["league_MiB"] = static_cast<double>(kLeagueBytes >> 20);
}

BENCHMARK_CAPTURE(BM_CliPeakMemory, info, {"info", "@"})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemory, export, {"export", "@"})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemory, diff, {"diff", "@", "@"})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemory, import, {"import", "@", "@csv", "--dry-run"})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemory, adjust_dry_run, {"adjust", "@", "--positions", "QB", "--dry-run"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
