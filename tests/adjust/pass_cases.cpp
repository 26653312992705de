/*
 * Builds the cases that the core tests and the form's tests share, and works out what one
 * adjustment pass must make of a league file. A file is read as 160-byte records, each with a
 * signed position byte at offset 47 and twenty rating bytes from offset 48. expectedPass edits a
 * record only when its position is 0..16 and ticked. It adds to each rating the amount typed in
 * the field that feeds that slot, then holds the result within 20..99. differenceOutsideRatings
 * checks that nothing else moved.
 */
#include "pass_cases.h"

#include <algorithm>
#include <array>

#include "fixtures.h"

namespace tav::test {
namespace {

namespace fx = fixtures;

// Check box -> position code.
const std::map<int, int> kBoxPosition{
    {1021, 0}, {1022, 1}, {1023, 2}, {1024, 3}, {1010, 4},  {1018, 5},  {1019, 6},  {1020, 7},  {1025, 8},
    {1026, 9}, {1028, 10}, {1027, 11}, {1030, 12}, {1029, 13}, {1031, 14}, {1033, 15}, {1032, 16}};

// Slots 0..15 -> the entry field of group box "ALL" that feeds them.
constexpr std::array<int, 16> kAllFields{1000, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                         1009, 1015, 1016, 1011, 1012, 1013, 1014, 1017};

// Slots 16..19 -> entry field, by position code; 0 where the slot takes no amount.
std::array<int, 4> groupFields(int position) {
  // Each array lists the fields for slots 16, 17, 18 and 19 in turn. For position 3, slot 16 takes
  // field 1038 and slot 17 takes 1039. Slots 18 and 19 get no amount, but they are still held
  // within 20..99. Codes 12..16 reach the default.
  switch (position) {
    case 0: case 1: case 2: return {1040, 0, 0, 0};
    case 3: case 5: case 6: case 7: return {1038, 1039, 0, 0};
    case 4: return {1034, 1036, 1035, 1037};
    case 8: return {1048, 1050, 1049, 1051};
    case 9: return {1044, 1046, 1045, 1047};
    case 10: case 11: return {1041, 1042, 0, 0};
    default: return {1041, 1042, 1043, 0};
  }
}

// Gives each entry field an amount in -15..15, stepping by 7 mod 31. With base 3 the first three
// fields get (3%31)-15 = -12, (10%31)-15 = -5 and (17%31)-15 = 2.
std::map<int, int> distinctAmounts(int base) {
  std::map<int, int> typed;
  int k = 0;
  for (int id : allEntryFields()) typed[id] = ((k++ * 7 + base) % 31) - 15;
  // The form refuses field 1013 outside -99..99, so its amount is kept in that range.
  typed[1013] = std::clamp(typed[1013], -99, 99);
  return typed;
}

// Spreads bytes below, inside and above 20..99 over all twenty slots, shifted by one per player.
// Player 1's slot 0 gets odd[1] = 5, and its slot 7 gets odd[(1+7)%8] = 0.
std::vector<PlayerRecord> oddRatings() {
  auto league = onePerPosition(50);
  const std::uint8_t odd[] = {0, 5, 19, 20, 99, 100, 150, 255};
  for (std::size_t i = 0; i < league.size(); ++i)
    for (int s = 0; s < 20; ++s) fx::setRatingRaw(league[i], s, odd[(i + static_cast<std::size_t>(s)) % 8]);
  return league;
}

// Each code goes through int8_t to the unsigned byte, so -1 is stored as 255 and -128 as 128. Read
// back as signed, only 3, 16 and 0 fall within 0..16.
std::vector<PlayerRecord> strangePositions() {
  std::vector<PlayerRecord> league;
  std::uint16_t n = 0;
  for (int p : {17, 127, -128, -1, 3, 16, 0})
    league.push_back(fx::makeRecord(n++, static_cast<std::uint8_t>(static_cast<std::int8_t>(p)), "A", "B", 10));
  return league;
}

}  // namespace

const std::vector<int>& allCheckBoxes() {
  static const std::vector<int> boxes{1010, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025,
                                      1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033};
  return boxes;
}

const std::vector<int>& allEntryFields() {
  // Holds 1 + 8 + 7 + 18 = 34 numbers. 1001 is left out as the button and 1010 as a check box.
  static const std::vector<int> fields = [] {
    std::vector<int> f{1000};
    for (int id = 1002; id <= 1009; ++id) f.push_back(id);
    for (int id = 1011; id <= 1017; ++id) f.push_back(id);
    for (int id = 1034; id <= 1051; ++id) f.push_back(id);
    return f;
  }();
  return fields;
}

int positionOfBox(int box) { return kBoxPosition.at(box); }

std::vector<PlayerRecord> onePerPosition(std::uint8_t rating) {
  std::vector<PlayerRecord> league;
  for (int p = 0; p < 17; ++p)
    league.push_back(fx::makeRecord(static_cast<std::uint16_t>(p), static_cast<std::uint8_t>(p), "A", "B", rating));
  return league;
}

// An empty typed map leaves every field at 0. Even then a pass pulls out-of-range ratings into
// 20..99.
std::vector<PassCase> passCases() {
  const std::vector<int>& all = allCheckBoxes();
  std::vector<PassCase> cases;
  cases.push_back({"every_group_every_position", onePerPosition(50), {}, all, distinctAmounts(3)});
  cases.push_back({"intercept_reaches_backs_not_DT_DE", onePerPosition(50), {}, all, {{1043, 9}}});
  cases.push_back({"routes_and_tough_yards_reach_TE", onePerPosition(50), {}, {1024, 1018, 1019, 1020},
                   {{1038, 7}, {1039, -7}}});
  cases.push_back({"only_some_positions_ticked", onePerPosition(50), {}, {1010, 1025, 1026, 1028}, distinctAmounts(11)});
  cases.push_back({"ratings_outside_range_all_amounts_zero", oddRatings(), {}, all, {}});
  cases.push_back({"ratings_outside_range_with_amounts", oddRatings(), {}, all, distinctAmounts(5)});
  cases.push_back({"big_amounts_no_wrap", onePerPosition(50), {}, all,
                   {{1000, 300}, {1002, -32768}, {1003, 32767}, {1004, 256}, {1005, -256}, {1013, -99}}});
  cases.push_back({"positions_outside_0_to_16", strangePositions(), {}, all, distinctAmounts(2)});
  cases.push_back({"trailing_partial_record", onePerPosition(15), Bytes(159, 0x05), all, distinctAmounts(4)});
  cases.push_back({"one_record_and_a_byte", {fx::makeRecord(0, 3, "A", "B", 10)}, Bytes{0xFF}, all, {}});
  cases.push_back({"nothing_ticked", oddRatings(), {}, {}, distinctAmounts(6)});
  cases.push_back({"empty_file", {}, {}, all, distinctAmounts(1)});
  cases.push_back({"shorter_than_a_record", {}, Bytes(100, 0x01), all, distinctAmounts(1)});
  cases.push_back({"sample_league_half_ticked", fx::sampleLeague(300, 7), Bytes{1, 2, 3},
                   {1021, 1023, 1010, 1019, 1025, 1028, 1030, 1031, 1032}, distinctAmounts(9)});
  return cases;
}

std::int64_t expectedPass(Bytes& file, const std::vector<int>& ticked, const std::map<int, int>& typed) {
  std::array<bool, 17> flag{};
  for (int box : ticked) flag[static_cast<std::size_t>(positionOfBox(box))] = true;
  const auto amount = [&typed](int field) {
    const auto it = typed.find(field);
    // A slot whose field number is 0, and a field that was never typed, both add nothing.
    return field == 0 || it == typed.end() ? 0 : it->second;
  };
  std::int64_t edited = 0;
  // The loop stops before any partial record. A 100-byte file edits nothing, and a trailing 159
  // bytes stay as they are.
  for (std::size_t at = 0; at + 160 <= file.size(); at += 160) {
    const int position = static_cast<std::int8_t>(file[at + 47]);
    if (position < 0 || position > 16 || !flag[static_cast<std::size_t>(position)]) continue;
    ++edited;
    const auto group = groupFields(position);
    for (int s = 0; s < 20; ++s) {
      const int field = s < 16 ? kAllFields[static_cast<std::size_t>(s)] : group[static_cast<std::size_t>(s - 16)];
      int v = file[at + 48 + static_cast<std::size_t>(s)] + amount(field);
      // Examples: 50 + (-12) gives 38; 99 + 5 gives 99; 5 + 0 gives 20; 50 + 32767 gives 99,
      // because the sum is formed in int before it is clamped.
      v = v > 99 ? 99 : v < 20 ? 20 : v;
      file[at + 48 + static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(v);
    }
  }
  return edited;
}

std::string differenceOutsideRatings(const Bytes& before, const Bytes& after) {
  if (before.size() != after.size())
    return "length " + std::to_string(before.size()) + " became " + std::to_string(after.size());
  // whole is the length of the whole records. For 1600 + 159 bytes it is 1600, so every byte of
  // the trailing part is compared, its ratings included.
  const std::size_t whole = before.size() / 160 * 160;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const std::size_t off = i % 160;
    if (i < whole && off >= 48 && off < 68) continue;
    if (before[i] != after[i]) return "byte " + std::to_string(i) + " changed";
  }
  return {};
}

}  // namespace tav::test
