#pragma once
// A change planned before it is written: the ratings it changes, each with its record, slot,
// old and new value. The pass, a typed rating, undo and import each plan one and hand it to
// the one write sequence (change_writer.h), which gives it to the change history first.

#include <algorithm>
#include <cstdint>
#include <span>
#include <tuple>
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

// File order: by record, then slot.
inline bool inFileOrder(const RatingChange& a, const RatingChange& b) {
  return std::tie(a.record, a.slot) < std::tie(b.record, b.slot);
}

// The records among changes in file order.
inline std::size_t recordsIn(std::span<const RatingChange> changes) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < changes.size(); ++i)
    if (i == 0 || changes[i].record != changes[i - 1].record) ++n;
  return n;
}

// Hands f each rating that differs between a record as read and as it is to be written.
template <class F>
void forEachRatingChange(std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after, F&& f) {
  for (int s = 0; s < kRatingCount; ++s)
    if (before.rating(s) != after.rating(s))
      f(RatingChange{index, static_cast<std::uint8_t>(s), before.rating(s), after.rating(s)});
}

// Every rating of the largest league (32,767 players): more is never planned at once.
inline constexpr std::size_t kMaxListedChanges = std::size_t{32767} * kRatingCount;

// The changes of one write sequence, by record, then slot, once sorted. A file far larger than
// any league can change more ratings than one list holds: such a change is planned and written
// in parts, and every part but the last says that it is not complete.
class ChangeList {
 public:
  ChangeList() = default;
  explicit ChangeList(std::vector<RatingChange> changes) : changes_(std::move(changes)) { sort(); }

  // The ratings that differ between a record as read and as it is to be written.
  void addRecord(std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after) {
    forEachRatingChange(index, before, after, [this](const RatingChange& c) { add(c); });
  }
  void add(const RatingChange& change) { changes_.push_back(change); }
  void add(std::span<const RatingChange> changes) { changes_.insert(changes_.end(), changes.begin(), changes.end()); }
  // Puts the changes in file order, as writing needs them.
  void sort() {
    if (!std::is_sorted(changes_.begin(), changes_.end(), inFileOrder))
      std::sort(changes_.begin(), changes_.end(), inFileOrder);
  }

  const std::vector<RatingChange>& changes() const { return changes_; }
  std::size_t count() const { return changes_.size(); }
  bool empty() const { return changes_.empty(); }
  // No room for another record's ratings: the rest of the change goes into a later part.
  bool full() const { return changes_.size() + kRatingCount > kMaxListedChanges; }
  // The whole change, or a part of one with more to follow.
  bool complete() const { return complete_; }
  void setIncomplete() { complete_ = false; }

 private:
  std::vector<RatingChange> changes_;
  bool complete_ = true;
};

}  // namespace tav
