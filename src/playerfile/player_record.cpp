/*
 * Gives the raw 160 bytes of a player record their meaning. Fixed tables name the seventeen
 * positions and the twenty rating slots. Accessors read the number, names and ratings straight out
 * of the bytes, and the rating setters change only bytes 48..67. Names pass from the file's
 * single-byte code page to UTF-8 through codePointOf then appendUtf8, and back through
 * nextCodePoint then byteOf.
 */
#include "playerfile/player_record.h"

#include <stdexcept>

namespace tav {
namespace {

// Indexed by the position code, the signed byte 47 of a record. positionInfo refuses any code
// outside 0..16, so the order of these entries is the file's numbering of positions.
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

// Slots 0..15, the same for every group; a slot's number is its offset from byte 48 of the record.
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

// Where the two names start; each runs to its first zero byte.
constexpr std::size_t kName1Offset = 12;
constexpr std::size_t kName2Offset = 23;

// Stops at a zero byte or after byte 159. A name with no terminator runs on into the bytes that
// follow it, but a read never passes the end of the record.
std::string textFrom(const PlayerRecord::Bytes& bytes, std::size_t offset) {
  std::string text;
  for (std::size_t i = offset; i < kRecordSize && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
  return text;
}

// Windows-1252 where it differs from Latin-1: the characters of 0x80..0x9F, 0 where the
// code page defines none.
constexpr std::array<char32_t, 32> kCodePage80{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up are their own code point; 0x80..0x9F go through the table, and
// a table entry of 0 keeps the byte's own number.
char32_t codePointOf(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t cp = kCodePage80[byte - 0x80];
  return cp ? cp : byte;
}

// The inverse of codePointOf: a table entry of 0 matches the code point equal to its own byte, so
// 0x81 maps back to 0x81. Anything else outside the two direct ranges has no byte.
std::optional<unsigned char> byteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (std::size_t i = 0; i < kCodePage80.size(); ++i)
    if (kCodePage80[i] == cp || (kCodePage80[i] == 0 && cp == 0x80 + i)) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

// Writes one, two or three bytes; e.g. U+00E9 becomes 0xC3 (0xC0 | 0x03) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {  // every character of the code page lies below U+10000
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The well-formed UTF-8 character at `i`, which moves past it; nothing for a malformed one.
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  std::size_t length = 0;  // 0x80..0xC1 and 0xF5.. lead no character
  if (lead < 0x80) length = 1;
  else if (lead >= 0xC2 && lead < 0xE0) length = 2;
  else if (lead >= 0xE0 && lead < 0xF0) length = 3;
  else if (lead >= 0xF0 && lead < 0xF5) length = 4;
  if (length == 0 || i + length > s.size()) return std::nullopt;
  // The lead byte keeps 7 - length bits of the character: for a three-byte lead such as 0xE2, the
  // mask 0x7F >> 3 is 0x0F.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Refuses overlong forms, such as 0xE0 0x80 0x80, which decodes to 0 and so lies below the
  // three-byte minimum of 0x800. Also refuses code points past U+10FFFF and UTF-16 surrogates.
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += length;
  return cp;
}

// Slots run 0..19 whatever the position group, so group slots marked as not used can still be read
// and set.
void checkSlot(int slot) {
  if (slot < 0 || slot >= kRatingCount) throw std::out_of_range("rating slot " + std::to_string(slot) + " does not exist");
}

}  // namespace

bool isPositionCode(int code) { return code >= 0 && code < kPositionCount; }

const PositionInfo& positionInfo(int code) {
  if (!isPositionCode(code)) throw std::out_of_range("position code " + std::to_string(code) + " does not exist");
  return kPositions[static_cast<std::size_t>(code)];
}

// No range check: each PositionGroup enumerator indexes one of the six rows.
const GroupSlots& groupSlots(PositionGroup group) { return kGroupSlots[static_cast<std::size_t>(group)]; }

std::string_view commonSlotName(int slot) {
  if (slot < 0 || slot >= 16) throw std::out_of_range("slot " + std::to_string(slot) + " is not a common slot");
  return kCommonSlots[static_cast<std::size_t>(slot)];
}

// Slots from 16 on take their name from the group's row at slot - 16; e.g. slot 17 of a
// Quarterback is READ COVERAGE.
std::string_view ratingSlotName(PositionGroup group, int slot) {
  checkSlot(slot);
  return slot < 16 ? kCommonSlots[static_cast<std::size_t>(slot)]
                   : groupSlots(group).names[static_cast<std::size_t>(slot - 16)];
}

// E.g. the Line offers 17 slots and the Quarterback 20.
int offeredSlotCount(PositionGroup group) { return 16 + groupSlots(group).inUse; }

// Takes a long long so that a typed number far out of range is clamped rather than overflowing an
// int: 150 gives 99, and -5 gives 20.
int holdRating(long long value) {
  return value < kRatingMin ? kRatingMin : value > kRatingMax ? kRatingMax : static_cast<int>(value);
}

// Little-endian in bytes 0 and 1, read as signed: 0xFF 0xFF gives -1.
std::int16_t PlayerRecord::number() const {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes_[0] | (bytes_[1] << 8)));
}

std::string PlayerRecord::name1() const { return textFrom(bytes_, kName1Offset); }
std::string PlayerRecord::name2() const { return textFrom(bytes_, kName2Offset); }

std::uint8_t PlayerRecord::rating(int slot) const {
  checkSlot(slot);
  return bytes_[kRatingOffset + static_cast<std::size_t>(slot)];
}

// The slot is checked before the value, so a bad slot is reported first; nothing is written on
// either refusal.
void PlayerRecord::setRating(int slot, int value) {
  checkSlot(slot);
  if (value < kRatingMin || value > kRatingMax)
    throw std::out_of_range("rating " + std::to_string(value) + " is outside 20..99");
  bytes_[kRatingOffset + static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(value);
}

// No range check on the value, so a stored byte outside 20..99 can be put back exactly as it was.
void PlayerRecord::restoreRating(int slot, std::uint8_t value) {
  checkSlot(slot);
  bytes_[kRatingOffset + static_cast<std::size_t>(slot)] = value;
}

// Every byte maps to a character, so this cannot fail. The reservation is only a lower bound,
// since bytes from 0x80 up grow to two or three UTF-8 bytes.
std::string nameToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) appendUtf8(out, codePointOf(static_cast<unsigned char>(c)));
  return out;
}

// Gives up at the first malformed sequence or character without a byte, so a partly converted name
// is never returned.
std::optional<std::string> nameFromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto cp = nextCodePoint(utf8, i);
    if (!cp) return std::nullopt;
    const auto byte = byteOf(*cp);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

}  // namespace tav
