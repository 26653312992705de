// The peak memory of tavrolin-cli's commands on a sparse league of 5 GiB, run as a child
// process: it stays that of a small league however large the file (loading the whole league
// took twice its size). Slow by nature: every command but import reads all 5 GiB. Then
// history and undo after the largest change a history holds: every rating of 32,767 players.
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

// A league of 32,767 players whose every rating lies outside 20..99, so that a pass over all
// positions changes every one: its history holds the largest change, on one line.
struct LargestChange {
  LargestChange() {
    std::vector<tav::PlayerRecord> records;
    for (std::uint32_t i = 0; i < 32767; ++i)
      records.push_back(tav::fixtures::makeRecord(static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i % 17), "JOHN",
                                                  "SMITH", 10));
    tav::fixtures::writeFile(path, tav::fixtures::leagueBytes(records));
  }
  tav::fixtures::TempDir dir;
  tav::fixtures::StateHome state;  // its history, which the child processes find there too
  std::filesystem::path path = dir / "player02.lge";
};

LargestChange& largest() {
  static LargestChange l;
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
    if (a == "@largest") a = largest().path.string();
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

// The history's size, its one line nearly all of it, beside each peak.
void BM_CliPeakMemoryAfterTheLargestChange(benchmark::State& state, std::vector<std::string> args) {
  static const bool made = peakKiB({"adjust", "@largest", "--positions", "all", "--output", "/dev/null"}) >= 0;
  if (!made) state.SkipWithError("the largest change could not be made");
  for (auto _ : state) {
    const long kib = peakKiB(args);
    if (kib < 0) state.SkipWithError("tavrolin-cli failed");
    state.counters["peak_MiB"] = static_cast<double>(kib) / 1024;
  }
  std::uintmax_t bytes = 0;
  for (const auto& f : std::filesystem::directory_iterator(largest().state.historyFolder())) bytes += f.file_size();
  state.counters["history_MiB"] = static_cast<double>(bytes) / (1 << 20);
}

BENCHMARK_CAPTURE(BM_CliPeakMemory, info, {"info", "@"})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemory, export, {"export", "@"})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemory, diff, {"diff", "@", "@"})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemory, import, {"import", "@", "@csv", "--dry-run"})->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemory, adjust_dry_run, {"adjust", "@", "--positions", "QB", "--dry-run"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_CAPTURE(BM_CliPeakMemoryAfterTheLargestChange, history, {"history", "@largest"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemoryAfterTheLargestChange, history_change, {"history", "@largest", "--change", "1"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemoryAfterTheLargestChange, undo_dry_run, {"undo", "@largest", "--dry-run"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_CliPeakMemoryAfterTheLargestChange, undo, {"undo", "@largest"})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
