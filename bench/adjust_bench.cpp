// The adjustment pass over a league of 32,767 players of whom half are of a ticked position,
// beside one plain read of the same file: what the rewrites add to the reading; and the
// same pass keeping its change history, which reads the league once more and forces one
// entry to the disk before the first write.
#include <benchmark/benchmark.h>

#include "adjust/core/adjustment.h"
#include "fixtures.h"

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
    amounts.m_addSpeed = 1;
    amounts.m_addManCover = -1;
  }
  tav::fixtures::TempDir dir;
  tav::fixtures::StateHome state;  // the history beside the league, on the same disk
  std::filesystem::path path = dir / "player01.lge";
  tav::PositionFlags flags{};
  tav::Amounts amounts;
};

League& league() {
  static League l;
  return l;
}

void BM_AdjustmentPassHalfTicked(benchmark::State& state) {
  tav::PlayerFile file;
  if (!file.open(league().path.string())) state.SkipWithError("cannot open the league");
  std::int64_t edited = 0;
  for (auto _ : state) edited = tav::RunAdjustmentPass(file, league().flags, league().amounts);
  state.counters["edited"] = static_cast<double>(edited);
  state.SetItemsProcessed(state.iterations() * kPlayers);
}

void BM_AdjustmentPassWithHistory(benchmark::State& state) {
  tav::PlayerFile file;
  if (!file.open(league().path.string())) state.SkipWithError("cannot open the league");
  const tav::BeforeWrite record = tav::recordInHistory(league().path.string(), tav::kSourceDesktop,
                                                       tav::PassAction("make-changes", league().flags, league().amounts));
  std::int64_t edited = 0;
  for (auto _ : state) edited = tav::RunAdjustmentPass(file, league().flags, league().amounts, record);
  state.counters["edited"] = static_cast<double>(edited);
  state.SetItemsProcessed(state.iterations() * kPlayers);
}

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
