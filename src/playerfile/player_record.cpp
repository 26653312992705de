#include "playerfile/player_record.h"

#include <stdexcept>

namespace tav {
namespace {

constexpr std::array<PositionInfo, kPositionCount> kPositions{{
    {"CENTER", "C", PositionGroup::Line},
    {"GUARD", "G", PositionGroup::Line},
    {"TACKLE", "T", PositionGroup::Line},
    {"TIGHTEND", "TE", PositionGroup::Receiver},
    {"QUARTERBACK", "QB", PositionGroup::Quarterback},
    {"RUNNINGBACK", "RB", PositionGroup::Receiver},
    {"FULLBACK", "FB", PositionGroup::Receiver},
    {"WIDERECEIVER", "WR", PositionGroup::Receiver},
    {"PUNTER", "P", PositionGroup::Punter},
    {"KICKER", "K", PositionGroup::Kicker},
    {"DT", "DT", PositionGroup::Defense},
    {"DE", "DE", PositionGroup::Defense},
    {"OLB", "OLB", PositionGroup::Defense},
    {"MLB", "MLB", PositionGroup::Defense},
    {"CORNERBACK", "CB", PositionGroup::Defense},
    {"STRONG SAFETY", "SS", PositionGroup::Defense},
    {"FREE SAFETY", "FS", PositionGroup::Defense},
}};

constexpr std::array<std::string_view, 16> kCommonSlots{
    "POS_RATING", "ATHLETIC_ABILITY", "FITNESS",  "INJURY",    "EXPERIENCE", "SPEED",
    "QUICKNESS",  "HANDS",            "FUMBLE",   "RUSHING",   "PASSING",    "BLOCK_P",
    "BLOCK_R",    "TACKLING",         "PASS_RUSH", "FIGHT_BLOCK"};

// Indexed by PositionGroup. Slot 18 of the line is "not used" without the trailing blank.
constexpr std::array<GroupSlots, 6> kGroupSlots{{
    {{"SNAP", "not used ", "not used", "not used "}, 1},
    {{"ROUTES", "TOUGH YARDS", "not used ", "not used "}, 2},
    {{"PRESSURE", "READ COVERAGE", "ROLL RIGHT", "ROLL LEFT"}, 4},
    {{"LENGTH", "ACCURACY", "HANGTIME", "RELEASE"}, 4},
    {{"LENGTH", "ACCURACY", "HEIGHT", "ONSIDE"}, 4},
    {{"MAN COVER", "ZONE COVER", "INTERCEPT", "not used "}, 3},
}};

constexpr std::size_t kName1Offset = 12;
constexpr std::size_t kName2Offset = 23;

std::string textFrom(const PlayerRecord::Bytes& bytes, std::size_t offset) {
  std::string text;
  for (std::size_t i = offset; i < kRecordSize && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
  return text;
}

void checkSlot(int slot) {
  if (slot < 0 || slot >= kRatingCount) throw std::out_of_range("rating slot " + std::to_string(slot) + " does not exist");
}

}  // namespace

bool isPositionCode(int code) { return code >= 0 && code < kPositionCount; }

const PositionInfo& positionInfo(int code) {
  if (!isPositionCode(code)) throw std::out_of_range("position code " + std::to_string(code) + " does not exist");
  return kPositions[static_cast<std::size_t>(code)];
}

const GroupSlots& groupSlots(PositionGroup group) { return kGroupSlots[static_cast<std::size_t>(group)]; }

std::string_view commonSlotName(int slot) {
  if (slot < 0 || slot >= 16) throw std::out_of_range("slot " + std::to_string(slot) + " is not a common slot");
  return kCommonSlots[static_cast<std::size_t>(slot)];
}

std::string_view ratingSlotName(PositionGroup group, int slot) {
  checkSlot(slot);
  return slot < 16 ? kCommonSlots[static_cast<std::size_t>(slot)]
                   : groupSlots(group).names[static_cast<std::size_t>(slot - 16)];
}

int offeredSlotCount(PositionGroup group) { return 16 + groupSlots(group).inUse; }

int holdRating(long long value) {
  return value < kRatingMin ? kRatingMin : value > kRatingMax ? kRatingMax : static_cast<int>(value);
}

std::int16_t PlayerRecord::number() const {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes_[0] | (bytes_[1] << 8)));
}

std::string PlayerRecord::name1() const { return textFrom(bytes_, kName1Offset); }
std::string PlayerRecord::name2() const { return textFrom(bytes_, kName2Offset); }

std::uint8_t PlayerRecord::rating(int slot) const {
  checkSlot(slot);
  return bytes_[kRatingOffset + static_cast<std::size_t>(slot)];
}

void PlayerRecord::setRating(int slot, int value) {
  checkSlot(slot);
  if (value < kRatingMin || value > kRatingMax)
    throw std::out_of_range("rating " + std::to_string(value) + " is outside 20..99");
  bytes_[kRatingOffset + static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(value);
}

std::string latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

}  // namespace tav
