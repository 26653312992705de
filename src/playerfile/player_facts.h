#pragma once
// What a record says, in the words that every front end shows it in: the player's name, his
// position, his roster category and the one name of each of his ratings.
//
// A rating is named as the Rating list of Player Ratings names it for the player's position
// (SPEED, READ COVERAGE); a slot 16..19 that the position does not use, and a slot that
// stands for every position at once (a column of the export), is SLOT16..SLOT19.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/name_match.h"
#include "playerfile/player_record.h"
#include "playerfile/rating_change.h"

namespace tav {

// The record's position code, none for a position byte outside 0..16.
std::optional<int> positionOf(const PlayerRecord& record);
std::string positionName(const PlayerRecord& record);  // empty for a position byte outside 0..16
// The position byte as shown, 0..255, like every other byte field: a stray 0xFF is 255, not -1.
int positionByte(const PlayerRecord& record);

// How slot 0..19 of a player of `position` is named (nullopt: of every position).
std::string ratingName(std::optional<int> position, int slot);
std::string ratingNameOf(const PlayerRecord& record, int slot);

// A position by its name in the Position list (QUARTERBACK), its check-box label (QB) or its
// code 0..16, in any case; else why not, with the nearest name when it looks like a typo.
NameLookup lookUpPosition(std::string_view text);

// The roster categories of the Category list: a player's status decides his.
inline constexpr int kOnTeam = 0;     // status 0, 1 or 2
inline constexpr int kFreeAgent = 1;  // status 3 or 4
inline constexpr int kCategoryCount = 2;
// None for a status above 4: such a player belongs to neither list.
std::optional<int> categoryOf(int status);
std::string_view categoryName(int category);  // "On Team", "Free Agent"
// A status with its category: "1 (On Team)", "9 (no category)".
std::string statusText(int status);

// "name1 name2", each up to its terminating zero byte: raw text of the code page.
std::string playerNameBytes(const PlayerRecord& record);
// The same as UTF-8.
std::string playerName(const PlayerRecord& record);

// A player as a front end shows him: a card, a row or a JSON object.
struct PlayerFacts {
  struct Rating {
    std::string name;  // by his position, as above
    int value = 0;     // as stored, 0..255
  };
  std::uint64_t record = 0;  // the record's index in the file
  int number = 0;
  std::string name1, name2, name;  // UTF-8; name joins the other two with a blank
  int positionCode = 0;            // the position byte, 0..255
  std::string positionName;        // empty outside 0..16
  int status = 0;
  std::optional<int> category;
  bool rankable = false;
  std::array<Rating, kRatingCount> ratings;
};
PlayerFacts playerFacts(const PlayerRecord& record, std::uint64_t index);

// Whose rating a change is and which, as a row or a JSON object of changes shows it, by the
// record as the league holds it now; without the record (the league no longer holds it) the
// name and position are empty and the rating is named by its slot alone.
struct ChangeFacts {
  std::string name;      // UTF-8
  std::string position;  // empty outside 0..16 too
  std::string rating;
};
ChangeFacts changeFacts(const RatingChange& change, const PlayerRecord* record);

}  // namespace tav
