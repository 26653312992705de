// Ranking order of 16,384 entries: an order that makes literal exchange passes quadratic
// (every chain already in order until the gap reaches 1, where the large ratings creep
// forward one place per pass) against a random order.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "rankings/core/ranking.h"

namespace {

constexpr std::size_t kEntries = 16384;

std::vector<tav::RankEntry> withRatings(const std::vector<int>& ratings) {
  std::vector<tav::RankEntry> out(ratings.size());
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    out[i].index = static_cast<std::uint32_t>(i);
    out[i].label = "PLAYER" + std::to_string(i) + " SURNAME";
    out[i].rating = static_cast<std::uint8_t>(ratings[i]);
  }
  return out;
}

std::vector<int> adversarialRatings(std::size_t n) {
  std::vector<int> r(n);
  for (std::size_t p = 0; p < n; ++p)
    r[p] = p % 2 == 0 ? 100 - static_cast<int>(p * 100 / n) : 255 - static_cast<int>(p * 100 / n);
  return r;
}

std::vector<int> randomRatings(std::size_t n) {
  std::mt19937 rng(2026);
  std::vector<int> r(n);
  for (auto& v : r) v = 20 + static_cast<int>(rng() % 80);
  return r;
}

void sortBench(benchmark::State& state, const std::vector<int>& ratings) {
  const auto input = withRatings(ratings);
  for (auto _ : state) {
    state.PauseTiming();
    auto entries = input;
    state.ResumeTiming();
    tav::SortBestFirst(entries);
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ratings.size()));
}

void BM_RankSortAdversarial16384(benchmark::State& state) { sortBench(state, adversarialRatings(kEntries)); }
void BM_RankSortRandom16384(benchmark::State& state) { sortBench(state, randomRatings(kEntries)); }

BENCHMARK(BM_RankSortAdversarial16384)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankSortRandom16384)->Unit(benchmark::kMillisecond);

}  // namespace
