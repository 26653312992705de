#pragma once
// The ranking order written out as the literal exchange passes (quadratic at worst), kept
// as the oracle that the fast sort must agree with.

#include <cstddef>
#include <vector>

#include "rankings/core/ranking.h"

namespace tav::test {

// Sorts `entries` in place by literal Shell passes over a 1-based list whose element 0 is
// the scratch element every exchange goes through.
inline void literalShellPasses(std::vector<RankEntry>& entries) {
  const std::size_t n = entries.size();
  std::vector<RankEntry> list(n + 1);
  for (std::size_t i = 0; i < n; ++i) list[i + 1] = entries[i];
  for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
    bool clean = false;
    while (!clean) {
      clean = true;
      for (std::size_t i = 1; i + gap <= n; ++i) {
        if (list[i].rating < list[i + gap].rating) {
          list[0] = list[i];
          list[i] = list[i + gap];
          list[i + gap] = list[0];
          clean = false;
        }
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) entries[i] = list[i + 1];
}

}  // namespace tav::test
