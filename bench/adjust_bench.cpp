// The adjustment pass over a league of 32,767 players of whom half are of a ticked position,
// beside one plain read of the same file: what the rewrites add to the reading; and the
// same pass keeping its change history, which appends its plan as one entry and forces it
// to the disk before the first write.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include "adjust/core/adjustment.h"
#include "fixtures.h"
#include "playerfile/regular_file.h"

namespace {

constexpr std::uint32_t kPlayers = 32767;

// One league file for both benchmarks; positions 0..15 in turn, the even codes ticked.
struct League {
  League() {
    std::vector<tav::PlayerRecord> records;
    records.reserve(kPlayers);
    for (std::uint32_t i = 0; i < kPlayers; ++i)
      records.push_back(tav::fixtures::makeRecord(static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i % 16)));
    tav::fixtures::writeFile(path, tav::fixtures::leagueBytes(records));
    for (int code = 0; code < 16; code += 2) flags[static_cast<std::size_t>(code)] = 1;
    // Back and forth, so that every pass changes the same ratings however often it runs.
    amounts[0].m_addSpeed = 1;
    amounts[0].m_addManCover = -1;
    amounts[1].m_addSpeed = -1;
    amounts[1].m_addManCover = 1;
  }
  tav::fixtures::TempDir dir;
  tav::fixtures::StateHome state;  // the history beside the league, on the same disk
  std::filesystem::path path = dir / "player01.lge";
  tav::PositionFlags flags{};
  tav::Amounts amounts[2];
};

League& league() {
  static League l;
  return l;
}

// The pass, back and forth, with or without its history. Each pass begins with the writes of
// the one before on the disk (forced there outside the timing), as passes seconds apart do:
// otherwise forcing the history to the disk would wait for the league's last 5 MB as well.
void passBench(benchmark::State& state, bool withHistory) {
  tav::PlayerFile file;
  if (!file.open(league().path.string())) state.SkipWithError("cannot open the league");
  tav::ChangeRecorder record[2];
  for (int k = 0; k < 2 && withHistory; ++k)
    record[k] = tav::recordInHistory(league().path.string(), tav::kSourceDesktop,
                                     tav::PassAction("make-changes", league().flags, league().amounts[k]));
  const tav::FileDescriptor settle(::open(league().path.c_str(), O_RDONLY | O_CLOEXEC));
  std::int64_t edited = 0;
  int pass = 0;
  for (auto _ : state) {
    edited = tav::RunAdjustmentPass(file, league().flags, league().amounts[pass % 2], record[pass % 2]).edited;
    ++pass;
    state.PauseTiming();
    tav::syncData(settle.get());
    state.ResumeTiming();
  }
  state.counters["edited"] = static_cast<double>(edited);
  state.SetItemsProcessed(state.iterations() * kPlayers);
}

void BM_AdjustmentPassHalfTicked(benchmark::State& state) { passBench(state, false); }
void BM_AdjustmentPassWithHistory(benchmark::State& state) { passBench(state, true); }

void BM_ReadLeagueOnce(benchmark::State& state) {
  tav::PlayerFile file;
  if (!file.open(league().path.string())) state.SkipWithError("cannot open the league");
  tav::PlayerRecord record;
  for (auto _ : state) {
    const std::uint32_t count = file.recordCount();
    for (std::uint32_t i = 0; i < count; ++i) file.readNext(record);
    file.rewind();
    benchmark::DoNotOptimize(record.bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * kPlayers);
}

BENCHMARK(BM_AdjustmentPassHalfTicked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustmentPassWithHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLeagueOnce)->Unit(benchmark::kMillisecond);

}  // namespace
