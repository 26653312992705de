#pragma once
// Files, ticked boxes and typed amounts on which the adjustment pass is tried, and what the
// pass must make of each file, worked out from the form's tables rather than through the
// code under test. Shared by the core tests and the form's tests.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "playerfile/player_record.h"

namespace tav::test {

using Bytes = std::vector<std::uint8_t>;

struct PassCase {
  std::string name;
  std::vector<PlayerRecord> records;
  Bytes trailing;           // a partial record after the last whole one
  std::vector<int> ticked;  // check box numbers
  std::map<int, int> typed;  // entry field number -> amount; the others stay 0
};

std::vector<PassCase> passCases();

// Every check box number, and every entry field number.
const std::vector<int>& allCheckBoxes();
const std::vector<int>& allEntryFields();
// The position code that a check box ticks.
int positionOfBox(int box);

// One player of each position 0..16, every rating `rating`.
std::vector<PlayerRecord> onePerPosition(std::uint8_t rating);

// Applies one pass to the file's bytes; returns the number of players edited.
std::int64_t expectedPass(Bytes& file, const std::vector<int>& ticked, const std::map<int, int>& typed);

// Empty when nothing but the rating bytes of whole records differs; otherwise the first
// difference (a byte outside them, or the length).
std::string differenceOutsideRatings(const Bytes& before, const Bytes& after);

}  // namespace tav::test
