#pragma once
// The 160-byte player record of a league player file, and the tables of positions and
// rating slots that give its bytes their meaning.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tav {

inline constexpr std::size_t kRecordSize = 160;
inline constexpr int kPositionCount = 17;
inline constexpr int kRatingCount = 20;
inline constexpr int kRatingMin = 20;
inline constexpr int kRatingMax = 99;
inline constexpr std::size_t kRatingOffset = 48;  // slot s is byte 48 + s

enum class PositionGroup { Line, Receiver, Quarterback, Punter, Kicker, Defense };

struct PositionInfo {
  std::string_view name;        // as in the Position list, e.g. "QUARTERBACK"
  std::string_view checkLabel;  // the short name on the adjustment form's check box, e.g. "QB"
  PositionGroup group;
};

bool isPositionCode(int code);
// code must be 0..16.
const PositionInfo& positionInfo(int code);

// Meaning of slots 16..19 for one group; inUse of them carry a meaning.
struct GroupSlots {
  std::array<std::string_view, 4> names;
  int inUse;
};
const GroupSlots& groupSlots(PositionGroup group);

// Name of slot 0..19 as the Rating list shows it; slots 16..19 follow the group.
std::string_view ratingSlotName(PositionGroup group, int slot);
// Name of one of the sixteen slots that mean the same for every position (0..15).
std::string_view commonSlotName(int slot);
// How many slots the Rating list offers for the group: 16 + inUse.
int offeredSlotCount(PositionGroup group);

// A typed rating or an adjusted one held within kRatingMin..kRatingMax.
int holdRating(long long value);

class PlayerFile;

// One player record exactly as in the file: any 160 bytes form one. Only the rating bytes
// can be written; the file layer alone reads bytes into a record.
class PlayerRecord {
 public:
  using Bytes = std::array<std::uint8_t, kRecordSize>;

  PlayerRecord() = default;
  explicit PlayerRecord(const Bytes& bytes) : bytes_(bytes) {}

  const Bytes& bytes() const { return bytes_; }

  std::int16_t number() const;
  std::uint8_t status() const { return bytes_[3]; }
  std::uint8_t rankable() const { return bytes_[46]; }
  std::int8_t position() const { return static_cast<std::int8_t>(bytes_[47]); }
  // Single-byte texts, one char per byte, never read past byte 159.
  std::string name1() const;
  std::string name2() const;

  std::uint8_t rating(int slot) const;
  // value must already lie within kRatingMin..kRatingMax; anything else is refused
  // with std::out_of_range so that no byte but a rating byte can ever change.
  void setRating(int slot, int value);
  // Puts back a rating byte as it was stored before, whatever its value: what an undo
  // writes. Still only a rating byte.
  void restoreRating(int slot, std::uint8_t value);

  bool operator==(const PlayerRecord&) const = default;

 private:
  friend class PlayerFile;  // a short read keeps the bytes it did not reach
  Bytes bytes_{};
};
static_assert(sizeof(PlayerRecord) == kRecordSize);

// Names are bytes of the Western Windows code page (Windows-1252), one character a byte.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the C1 controls of the same number, so that every byte has a character and back.
std::string nameToUtf8(std::string_view bytes);
// The bytes of a name given as UTF-8 text; nothing when the text is not UTF-8 or holds a
// character that has no byte.
std::optional<std::string> nameFromUtf8(std::string_view utf8);

}  // namespace tav
