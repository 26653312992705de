/*
 * Checks how rating names are looked up. lookUpRating turns typed text into a rating slot, either
 * for one position or for every position when none is given. When it cannot, it returns a refusal
 * text. Names match in any case and with spaces, hyphens or underscores, as amount options, as
 * SLOTn or as a bare slot number. ratingName gives the name that output uses, findRating answers
 * only for names, and isRatingName asks whether any position has a name.
 */
#include "adjust/core/rating_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "playerfile/player_facts.h"

namespace tav {
namespace {

// Position codes that the refusals name as CENTER's list (0), QUARTERBACK (4), KICKER (9) and DT
// (10).
constexpr int kCenter = 0, kQB = 4, kKicker = 9, kDT = 10;

TEST(LookUpRating, EverySpellingOfARating) {
  struct Case {
    std::optional<int> position;
    std::string typed;
    int slot;
    std::string name;  // as output calls it
  };
  // The Rating list's name, the amount option's, SLOTn and the slot number, in several cases.
  const std::vector<Case> cases{
      {kQB, "SPEED", 5, "SPEED"},
      {kQB, "speed", 5, "SPEED"},
      {kQB, "Speed", 5, "SPEED"},
      {kQB, "SLOT5", 5, "SPEED"},
      {kQB, "slot5", 5, "SPEED"},
      {kQB, "5", 5, "SPEED"},
      {kQB, "05", 5, "SPEED"},
      {kQB, "BLOCK_P", 11, "BLOCK_P"},
      {kQB, "block p", 11, "BLOCK_P"},
      {kQB, "pass-block", 11, "BLOCK_P"},
      {kQB, "PASS_BLOCK", 11, "BLOCK_P"},
      {kQB, "READ COVERAGE", 17, "READ COVERAGE"},
      {kQB, "read-coverage", 17, "READ COVERAGE"},
      {kQB, "Read_Coverage", 17, "READ COVERAGE"},
      {kQB, "SLOT17", 17, "READ COVERAGE"},
      {kKicker, "LENGTH", 16, "LENGTH"},
      {kKicker, "kick-length", 16, "LENGTH"},
      {kKicker, "Kick Length", 16, "LENGTH"},
      {kKicker, "kick-hang-time", 18, "HEIGHT"},
      {kDT, "intercept", 18, "INTERCEPT"},  // the form's Intercept skips DT; the rating is his all the same
      {kDT, "Man Cover", 16, "MAN COVER"},
      {kCenter, "snap", 16, "SNAP"},
      {kCenter, "SLOT18", 18, "SLOT18"},  // a slot the position does not use is still his
      {std::nullopt, "speed", 5, "SPEED"},
      {std::nullopt, "SLOT16", 16, "SLOT16"},
  };
  // SCOPED_TRACE labels each failure with the position, or "every position", and the typed text.
  for (const auto& c : cases) {
    SCOPED_TRACE((c.position ? std::to_string(*c.position) : "every position") + " " + c.typed);
    const NameLookup slot = lookUpRating(c.typed, c.position);
    // ASSERT ends the test at the first failed lookup and prints its refusal, since *slot would
    // have no value to read.
    ASSERT_TRUE(slot) << slot.refusal;
    EXPECT_EQ(*slot, c.slot);
    EXPECT_EQ(ratingName(c.position, *slot), c.name);
    // number is true for all-digit text such as "05". findRating gives nothing for those, but
    // gives the slot for names and for SLOTn.
    const bool number = c.typed.find_first_not_of("0123456789") == std::string::npos;
    EXPECT_EQ(findRating(c.typed, c.position), number ? std::nullopt : std::optional<int>(c.slot));
  }
}

TEST(LookUpRating, RatingsOfOtherPositionsAndUnknownNamesAreRefused) {
  struct Case {
    std::optional<int> position;
    std::string typed;
    std::string refusal;  // the start of it
  };
  // Only the start of each refusal is compared; the text goes on with the position's ratings.
  const std::vector<Case> cases{
      {kQB, "HEIGHT", "\"HEIGHT\" does not apply to QUARTERBACK (a rating of KICKER)"},
      {kKicker, "punt-distance", "\"punt-distance\" does not apply to KICKER (a rating of PUNTER)"},
      {kDT, "READ COVERAGE", "\"READ COVERAGE\" does not apply to DT (a rating of QUARTERBACK)"},
      {kQB, "TOUGH YARDS", "\"TOUGH YARDS\" does not apply to QUARTERBACK (a rating of TIGHTEND, RUNNINGBACK, FULLBACK, "
                           "WIDERECEIVER)"},
      {std::nullopt, "LENGTH", "\"LENGTH\" is a rating of PUNTER, KICKER only; for every position it is SLOT16"},
      {kQB, "sped", "unknown rating \"sped\" (did you mean SPEED?); the ratings of QUARTERBACK: POS_RATING, "},
      {kKicker, "lenght", "unknown rating \"lenght\" (did you mean LENGTH?)"},
      {kQB, "raed-coverage", "unknown rating \"raed-coverage\" (did you mean read-coverage?)"},
      {kQB, "velocity", "unknown rating \"velocity\"; the ratings of QUARTERBACK: "},
      {kQB, "SLOT20", "unknown rating \"SLOT20\""},
      {kQB, "20", "\"20\": Please enter an integer between 0 and 19."},
      {kQB, "", "unknown rating \"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const NameLookup slot = lookUpRating(c.typed, c.position);
    EXPECT_FALSE(slot);
    // The refusal's first c.refusal.size() characters are compared. A shorter refusal yields only
    // itself and so fails.
    EXPECT_EQ(slot.refusal.substr(0, c.refusal.size()), c.refusal) << slot.refusal;
  }
  // The list names every rating of the position and no other.
  EXPECT_NE(lookUpRating("x", kCenter).refusal.find(": POS_RATING, ATHLETIC_ABILITY, "), std::string::npos);
  // For the center, the list starts with POS_RATING and ATHLETIC_ABILITY and reaches SNAP just
  // before "(or as".
  EXPECT_NE(lookUpRating("x", kCenter).refusal.find("FIGHT_BLOCK, SNAP (or as"), std::string::npos);
}

TEST(IsRatingName, AnyPositionsName) {
  for (const auto& [typed, known] : std::vector<std::pair<std::string, bool>>{
           {"HEIGHT", true}, {"punt-release", true}, {"slot19", true}, {"19", false}, {"HEIGTH", false}}) {
    EXPECT_EQ(isRatingName(typed), known) << typed;
  }
}

}  // namespace
}  // namespace tav
