/*
 * Checks PlayerRecord's view of the 160 bytes: little-endian signed and unsigned fields, names
 * that run until a zero byte but stop at the record's end, and rating slots 0..19 at bytes 48..67
 * that accept only a bounded value. It also checks the position table and the per-group slot
 * names. The last tests hold the name conversion against the system's iconv for all 256 bytes, and
 * check that text with no single byte per character has no encoding.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>

#include "fixtures.h"
#include "playerfile/player_record.h"

namespace tav {
namespace {

using fixtures::makeRecord;

TEST(PlayerRecord, ReadsFieldsLittleEndianAndSigned) {
  auto r = makeRecord(0, 4);
  fixtures::setNumber(r, -2);
  fixtures::setStatus(r, 255);
  fixtures::setRankable(r, 7);
  fixtures::setPosition(r, -128);
  // Number -2 is stored little-endian as 0xFE 0xFF, and 0x1234 as 0x34 then 0x12.
  EXPECT_EQ(r.bytes()[0], 0xFE);
  EXPECT_EQ(r.bytes()[1], 0xFF);
  EXPECT_EQ(r.number(), -2);
  EXPECT_EQ(r.status(), 255);
  EXPECT_EQ(r.rankable(), 7);
  EXPECT_EQ(r.position(), -128);
  fixtures::setNumber(r, 0x1234);
  EXPECT_EQ(r.number(), 0x1234);
  EXPECT_EQ(r.bytes()[0], 0x34);
}

TEST(PlayerRecord, NamesStopAtZeroAndNeverPastTheRecord) {
  auto r = makeRecord(0, 0, "JOHN", "SMITH");
  EXPECT_EQ(r.name1(), "JOHN");
  EXPECT_EQ(r.name2(), "SMITH");

  // No terminator in name1's eleven bytes: it runs on into name2.
  fixtures::setName1Raw(r, "ABCDEFGHIJK");
  // name1 has bytes 12..22 and name2 starts at 23. With every byte from 23 to 159 set to 'x',
  // name2 is 160 − 23 = 137 long and name1 is 160 − 12 = 148.
  EXPECT_EQ(r.name1(), "ABCDEFGHIJKSMITH");

  // No zero anywhere from byte 23 on: the text ends with byte 159.
  for (std::size_t i = 23; i < kRecordSize; ++i) fixtures::setByte(r, i, 'x');
  EXPECT_EQ(r.name2().size(), kRecordSize - 23);
  EXPECT_EQ(r.name1().size(), kRecordSize - 12);
}

TEST(PlayerRecord, RatingWritesTouchOnlyTheirByte) {
  auto r = makeRecord(3, 5);
  auto before = r.bytes();
  r.setRating(0, 20);
  r.setRating(19, 99);
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    // Slot 0 is byte 48 and slot 19 is byte 67, so each slot s is byte 48 + s.
    if (i == 48) EXPECT_EQ(r.bytes()[i], 20);
    else if (i == 67) EXPECT_EQ(r.bytes()[i], 99);
    else EXPECT_EQ(r.bytes()[i], before[i]) << "byte " << i;
  }
}

TEST(PlayerRecord, RefusesWritesOutsideTheRatings) {
  auto r = makeRecord(0, 0);
  auto before = r.bytes();
  // Slots run 0..19. Values 20 and 99 were accepted above, while 19, 100 and 255 are refused. The
  // refused writes leave every byte unchanged.
  for (auto [slot, value] : std::vector<std::pair<int, int>>{{-1, 50}, {20, 50}, {0, 19}, {0, 100}, {5, 255}}) {
    EXPECT_THROW(r.setRating(slot, value), std::out_of_range) << slot << " " << value;
  }
  EXPECT_THROW((void)r.rating(-1), std::out_of_range);
  EXPECT_THROW((void)r.rating(20), std::out_of_range);
  EXPECT_EQ(r.bytes(), before);
}

TEST(PositionTable, CodesNamesBoxesAndGroups) {
  struct Row { int code; const char* name; const char* box; PositionGroup group; };
  const Row rows[] = {
      {0, "CENTER", "C", PositionGroup::Line},          {2, "TACKLE", "T", PositionGroup::Line},
      {3, "TIGHTEND", "TE", PositionGroup::Receiver},   {4, "QUARTERBACK", "QB", PositionGroup::Quarterback},
      {8, "PUNTER", "P", PositionGroup::Punter},        {9, "KICKER", "K", PositionGroup::Kicker},
      {10, "DT", "DT", PositionGroup::Defense},         {11, "DE", "DE", PositionGroup::Defense},
      {15, "STRONG SAFETY", "SS", PositionGroup::Defense}, {16, "FREE SAFETY", "FS", PositionGroup::Defense},
  };
  for (const auto& row : rows) {
    const auto& info = positionInfo(row.code);
    EXPECT_EQ(info.name, row.name);
    EXPECT_EQ(info.checkLabel, row.box);
    EXPECT_EQ(info.group, row.group);
  }
  for (int bad : {-1, 17, 127}) {
    EXPECT_FALSE(isPositionCode(bad));
    EXPECT_THROW(positionInfo(bad), std::out_of_range);
  }
}

TEST(SlotNames, GroupSlotsAndCountsInUse) {
  // Groups without a meaning for a slot report "not used". offeredSlotCount is where the Rating
  // list stops: 17 slots for Line and all 20 for Quarterback.
  EXPECT_EQ(ratingSlotName(PositionGroup::Kicker, 0), "POS_RATING");
  EXPECT_EQ(ratingSlotName(PositionGroup::Kicker, 15), "FIGHT_BLOCK");
  EXPECT_EQ(ratingSlotName(PositionGroup::Line, 17), "not used ");
  EXPECT_EQ(ratingSlotName(PositionGroup::Line, 18), "not used");
  EXPECT_EQ(ratingSlotName(PositionGroup::Kicker, 18), "HEIGHT");
  EXPECT_EQ(ratingSlotName(PositionGroup::Punter, 18), "HANGTIME");
  EXPECT_EQ(ratingSlotName(PositionGroup::Defense, 18), "INTERCEPT");
  EXPECT_EQ(ratingSlotName(PositionGroup::Defense, 19), "not used ");
  EXPECT_EQ(offeredSlotCount(PositionGroup::Line), 17);
  EXPECT_EQ(offeredSlotCount(PositionGroup::Receiver), 18);
  EXPECT_EQ(offeredSlotCount(PositionGroup::Defense), 19);
  EXPECT_EQ(offeredSlotCount(PositionGroup::Quarterback), 20);
  // The Rating list never offers a slot without a meaning.
  for (auto g : {PositionGroup::Line, PositionGroup::Receiver, PositionGroup::Quarterback, PositionGroup::Punter,
                 PositionGroup::Kicker, PositionGroup::Defense})
    for (int s = 0; s < offeredSlotCount(g); ++s) EXPECT_EQ(ratingSlotName(g, s).find("not used"), std::string_view::npos);
}

// The system's own converter is the oracle for the 27 codes Windows-1252 defines in
// 0x80..0x9F and for every other byte.
std::optional<std::string> iconvToUtf8(unsigned char byte) {
  // If the system has no CP1252 converter, or a byte does not convert, the result is nullopt. The
  // test then takes the undefined-code branch for that byte.
  iconv_t cd = ::iconv_open("UTF-8", "CP1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inp = in;
  char* outp = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const bool ok = ::iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  if (!ok) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(outp - out));
}

TEST(NameText, EveryByteDecodesAsWindows1252AndEncodesBackExactly) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string text = nameToUtf8(byte);
    if (const auto oracle = iconvToUtf8(static_cast<unsigned char>(b))) {
      EXPECT_EQ(text, *oracle) << "byte " << b;
    } else {
      // The five codes the code page leaves undefined stand for the C1 controls of their number.
      EXPECT_TRUE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) << "byte " << b;
      // 0xC2 followed by the byte is the UTF-8 form of U+0080..U+009F, so each of the five codes
      // maps to the code point of its own number. Every byte still encodes back to itself.
      EXPECT_EQ(text, std::string({static_cast<char>(0xC2), static_cast<char>(b)})) << "byte " << b;
    }
    EXPECT_EQ(nameFromUtf8(text), byte) << "byte " << b;
    all += byte;
  }
  EXPECT_EQ(nameFromUtf8(nameToUtf8(all)), all);
  EXPECT_EQ(nameToUtf8("O\x92" "BRIEN \x80"), "O\u2019BRIEN \u20AC");
  EXPECT_EQ(nameToUtf8("MU\xD1OZ"), "MU\u00D1OZ");
}

TEST(NameText, TextWithoutABytePerCharacterHasNoEncoding) {
  // Each text must fail. U+0150 and CJK characters lie outside the code page, and U+0080 has no
  // byte because 0x80 is taken by the euro sign. The rest are a truncated sequence, an overlong
  // zero, a surrogate and 0xFF, none of which is valid UTF-8.
  for (const char* utf8 : {"\u0150", "A\u2019\u4E2D", "\xC2\x80", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xFF"})
    EXPECT_FALSE(nameFromUtf8(utf8)) << utf8;
}

}  // namespace
}  // namespace tav
