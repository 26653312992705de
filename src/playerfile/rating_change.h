#pragma once
// The rating changes that a write sequence (an adjustment pass, a typed rating, an undo) is
// about to make, handed before its first write to whoever must know of them first: the
// change history keeps them so that every change can be undone.

#include <cstdint>
#include <functional>
#include <vector>

#include "playerfile/player_record.h"

namespace tav {

struct RatingChange {
  std::uint32_t record = 0;  // the record's index in the file
  std::uint8_t slot = 0;     // 0..19
  std::uint8_t oldValue = 0;
  std::uint8_t newValue = 0;
  bool operator==(const RatingChange&) const = default;
};

// Hands f each rating that differs between a record as read and as it is to be written.
template <class F>
void forEachRatingChange(std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after, F&& f) {
  for (int s = 0; s < kRatingCount; ++s)
    if (before.rating(s) != after.rating(s))
      f(RatingChange{index, static_cast<std::uint8_t>(s), before.rating(s), after.rating(s)});
}

// Every rating of the largest league (32,767 players): more is never listed one by one.
inline constexpr std::size_t kMaxListedChanges = std::size_t{32767} * kRatingCount;

// The changes of one write sequence in file order, then slot order. A file far larger than
// any league could change more ratings than memory holds: past kMaxListedChanges only the
// count goes on, and the list says it is not complete.
class ChangeList {
 public:
  // The ratings that differ between a record as read and as it is to be written.
  void addRecord(std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after) {
    forEachRatingChange(index, before, after, [this](const RatingChange& c) { add(c); });
  }
  void add(const RatingChange& change) {
    if (changes_.size() < kMaxListedChanges && complete()) changes_.push_back(change);
    ++count_;
  }

  const std::vector<RatingChange>& changes() const { return changes_; }
  std::uint64_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool complete() const { return count_ == changes_.size(); }

 private:
  std::vector<RatingChange> changes_;
  std::uint64_t count_ = 0;
};

// Hears of the changes after the sequence has read what it needs and before it writes
// anything. Throwing stops the sequence with nothing written.
using BeforeWrite = std::function<void(const ChangeList&)>;

}  // namespace tav
