#pragma once
// Rating changes that set and import write, one byte each, through the file layer.

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/league.h"

namespace tav::cli {

struct RatingChange {
  std::size_t record;
  int slot;
  int oldValue;
  int newValue;
  bool operator<(const RatingChange& o) const { return std::tie(record, slot) < std::tie(o.record, o.slot); }
};

// Adds the change of `slot` to `wanted` (0..65535) held within 20..99, unless the byte holds
// that already.
void addHeldChange(std::vector<RatingChange>& changes, const PlayerRecord& record, std::size_t index, int slot,
                   int wanted);

// Rewrites each record named in `changes` (sorted by record) in place, changing only those bytes.
void writeRatingChanges(const std::string& path, const std::vector<RatingChange>& changes);

// The changes as a table and a closing count, worded for a dry run when nothing was written.
void printRatingChanges(std::ostream& out, const League& league, const std::vector<RatingChange>& changes,
                        bool dryRun);

}  // namespace tav::cli
