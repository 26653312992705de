#pragma once
// Rating changes that set, import and adjust report, and that set and import write one
// byte each, through the file layer.

#include <functional>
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

// One record as it was and as it is now, e.g. before and after the adjustment pass.
struct RecordPair {
  std::size_t record;
  PlayerRecord before;
  PlayerRecord after;
};
// Hands f the change of every rating that differs between the two, in slot order.
void forEachRatingChange(const RecordPair& pair, const std::function<void(const RatingChange&)>& f);

// Adds the change of `slot` to `wanted` (0..65535) held within 20..99, unless the byte holds
// that already.
void addHeldChange(std::vector<RatingChange>& changes, const PlayerRecord& record, std::size_t index, int slot,
                   int wanted);

// Rewrites each record named in `changes` (sorted by record) in place, changing only those bytes.
void writeRatingChanges(const std::string& path, const std::vector<RatingChange>& changes);

// Hands each change in order, with the record it belongs to as it was read, to the function
// given; asked twice by printRatingChanges.
using ChangeSink = std::function<void(const RatingChange&, const PlayerRecord&)>;
using ChangeSource = std::function<void(const ChangeSink&)>;

// The changes as a table and a closing count, worded for a dry run when nothing was written.
void printRatingChanges(std::ostream& out, const ChangeSource& changes, std::uint64_t count, bool dryRun);

}  // namespace tav::cli
