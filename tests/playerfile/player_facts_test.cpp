/*
 * Checks the layer that turns a raw player record into what the front ends show: rating names by
 * position, position lookup from typed text, the team category from the status byte, and the
 * bundled PlayerFacts and ChangeFacts. Records come from the fixtures, which build them byte by
 * byte, so each case can set a single field such as a stray position or a negative number. The
 * facts functions read only the record they are given and hold no state, so the cases can run in
 * any order.
 */
#include "playerfile/player_facts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"

namespace tav {
namespace {

using fixtures::makeRecord;

// Codes from the position table, which runs 0..16; CENTER and QUARTERBACK name slots differently
// from KICKER and DT.
constexpr int kCenter = 0, kQB = 4, kKicker = 9, kDT = 10;

// One name a slot in every output and in the Rating list: the list's for the position, SLOT16..
// SLOT19 where the position does not use the slot or where no position is meant.
TEST(RatingName, TheRatingListsNameOrTheSlot) {
  struct Case {
    std::optional<int> position;
    int slot;
    std::string name;
  };
  const std::vector<Case> cases{
      {kCenter, 2, "FITNESS"},         {kCenter, 16, "SNAP"},        {kCenter, 17, "SLOT17"},
      {kCenter, 19, "SLOT19"},         {kQB, 11, "BLOCK_P"},         {kQB, 17, "READ COVERAGE"},
      {kQB, 19, "ROLL LEFT"},          {kKicker, 18, "HEIGHT"},      {kDT, 18, "INTERCEPT"},
      {kDT, 19, "SLOT19"},             {std::nullopt, 5, "SPEED"},   {std::nullopt, 16, "SLOT16"},
  };
  // A case with no position prints -1 in the trace, which no real code uses.
  for (const auto& c : cases)
    EXPECT_EQ(ratingName(c.position, c.slot), c.name) << (c.position ? *c.position : -1) << " " << c.slot;

  // A record names its slots by its position; a stray position byte as no position at all.
  auto stray = makeRecord(0, kQB);
  // 17 is one past the last code, 16, so this record has no position at all: its slots get the
  // SLOTnn names and its position name is empty.
  fixtures::setPosition(stray, 17);
  EXPECT_EQ(ratingNameOf(makeRecord(0, kQB), 16), "PRESSURE");
  EXPECT_EQ(ratingNameOf(stray, 16), "SLOT16");
  EXPECT_EQ(positionOf(stray), std::nullopt);
  EXPECT_EQ(positionName(stray), "");
  EXPECT_EQ(positionName(makeRecord(0, 15)), "STRONG SAFETY");
}

TEST(LookUpPosition, NameLabelOrCodeInAnyCase) {
  struct Case {
    std::string typed;
    std::optional<int> code;
    std::string refusal;  // the start of it
  };
  // Lookup trims spaces, ignores case, reads an underscore as a space, and takes a full name, a
  // box label or a number. "016" is read as 16 and "17" is refused with the range prompt. "-1" is
  // not taken as a number, so it fails as an unknown name.
  const std::vector<Case> cases{
      {"QUARTERBACK", kQB, ""},
      {"quarterback", kQB, ""},
      {"qb", kQB, ""},
      {" strong safety ", 15, ""},
      {"Strong_Safety", 15, ""},
      {"T", 2, ""},
      {"0", kCenter, ""},
      {"016", 16, ""},
      {"17", std::nullopt, "\"17\": Please enter an integer between 0 and 16."},
      {"QUATERBACK", std::nullopt, "unknown position \"QUATERBACK\" (did you mean QUARTERBACK?); positions: CENTER (C), "},
      {"goalie", std::nullopt, "unknown position \"goalie\"; positions: "},
      {"-1", std::nullopt, "unknown position \"-1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const NameLookup found = lookUpPosition(c.typed);
    EXPECT_EQ(found.found, c.code);
    EXPECT_EQ(found.refusal.substr(0, c.refusal.size()), c.refusal);
    EXPECT_EQ(found.refusal.empty(), c.refusal.empty()) << found.refusal;
  }
  // The refusal lists every position with its label and ends with the numeric range.
  EXPECT_NE(lookUpPosition("x").refusal.find(", FREE SAFETY (FS), or the code 0..16"), std::string::npos);
}

TEST(Category, StatusDecides) {
  // Status 0 to 2 means on the team and 3 or 4 a free agent. Any other byte, up to 255, has no
  // category.
  for (const auto& [status, category] : std::vector<std::pair<int, std::optional<int>>>{
           {0, kOnTeam}, {1, kOnTeam}, {2, kOnTeam}, {3, kFreeAgent}, {4, kFreeAgent}, {5, std::nullopt}, {255, std::nullopt}}) {
    EXPECT_EQ(categoryOf(status), category) << status;
  }
  EXPECT_EQ(categoryName(kOnTeam), "On Team");
  EXPECT_EQ(categoryName(kFreeAgent), "Free Agent");
}

TEST(PlayerFacts, WhatTheFrontEndsShowOfARecord) {
  // The two names are stored as single Windows-1252 bytes. playerNameBytes joins the raw bytes
  // with one space, and playerName gives the same text as UTF-8.
  auto r = makeRecord(7, kKicker, "STA\u0160A", "M\u00DCLLER");  // stored as Windows-1252
  fixtures::setNumber(r, -3);
  fixtures::setStatus(r, 4);
  fixtures::setRankable(r, 2);
  fixtures::setRatingRaw(r, 18, 150);
  EXPECT_EQ(playerNameBytes(r), "STA\x8A" "A M\xDCLLER");
  EXPECT_EQ(playerName(r), "STA\u0160A M\u00DCLLER");

  const PlayerFacts p = playerFacts(r, 12);
  EXPECT_EQ(p.record, 12u);
  EXPECT_EQ(p.number, -3);
  EXPECT_EQ(p.name1, "STA\u0160A");
  EXPECT_EQ(p.name2, "M\u00DCLLER");
  EXPECT_EQ(p.name, "STA\u0160A M\u00DCLLER");
  EXPECT_EQ(p.positionCode, kKicker);
  EXPECT_EQ(p.positionName, "KICKER");
  EXPECT_EQ(p.status, 4);
  EXPECT_EQ(p.category, kFreeAgent);
  // Any nonzero rankable byte counts as true; here it is 2.
  EXPECT_TRUE(p.rankable);
  EXPECT_EQ(p.ratings[16].name, "LENGTH");
  EXPECT_EQ(p.ratings[18].name, "HEIGHT");
  EXPECT_EQ(p.ratings[18].value, 150);
  EXPECT_EQ(p.ratings[0].value, 50);

  // A position byte of -1 comes back in positionCode as its unsigned value, 255. Since that is no
  // code, the name is empty and slot 18 falls back to SLOT18. Status 9 has no category.
  fixtures::setPosition(r, -1);
  fixtures::setStatus(r, 9);
  const PlayerFacts stray = playerFacts(r, 12);
  EXPECT_EQ(stray.positionCode, 255);
  EXPECT_EQ(stray.positionName, "");
  EXPECT_EQ(stray.category, std::nullopt);
  EXPECT_EQ(stray.ratings[18].name, "SLOT18");
}

TEST(ChangeFacts, ByTheRecordAsItStandsOrTheSlotAlone) {
  const auto kicker = makeRecord(7, kKicker, "AL", "GREEN");
  auto stray = kicker;
  fixtures::setPosition(stray, -1);
  const RatingChange height{7, 18, 50, 60};
  struct Case {
    const char* what;
    const PlayerRecord* record;
    ChangeFacts facts;
  };
  // changeFacts names the rating by the record's current position. With no position, or with no
  // record at all, it falls back to the slot name, and the player name and position are empty.
  for (const Case& c : {Case{"his position's name", &kicker, {"AL GREEN", "KICKER", "HEIGHT"}},
                        Case{"no position", &stray, {"AL GREEN", "", "SLOT18"}},
                        Case{"the record gone", nullptr, {"", "", "SLOT18"}}}) {
    SCOPED_TRACE(c.what);
    const ChangeFacts f = changeFacts(height, c.record);
    EXPECT_EQ(f.name, c.facts.name);
    EXPECT_EQ(f.position, c.facts.position);
    EXPECT_EQ(f.rating, c.facts.rating);
  }
}

}  // namespace
}  // namespace tav
