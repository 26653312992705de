#pragma once
// The names by which a user picks a position or a rating, and the one name by which every
// command's output calls a rating.
//
// A rating is taken, in any case and with blanks, "_" and "-" alike, as the Rating list
// names it (READ COVERAGE), as the amount option that feeds it spells it (read-coverage),
// as SLOT0..SLOT19 or as its slot number. Output calls it as the Rating list does for the
// player's position, and SLOT16..SLOT19 where the position does not use the slot or where
// one name stands for every position (a column of the export).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav::cli {

// A position by its name in the Position list (QUARTERBACK), its check-box label (QB) or
// its code 0..16, in any case. `where` begins the message of a refusal ("option --position").
int resolvePosition(std::string_view text, std::string_view where);

// The slot of a rating of a player of `position`; nullopt stands for every position at once.
// A rating of other positions only is refused naming the position, an unknown one with the
// valid names and the nearest of them when it looks like a typo.
int resolveRating(std::string_view text, std::optional<int> position, std::string_view where);

// The same by name alone, without refusing: nothing when `text` names no rating of `position`.
std::optional<int> findRating(std::string_view text, std::optional<int> position);
// Whether `text` names a rating of any position.
bool isRatingName(std::string_view text);

// How output names slot 0..19 of a player of `position` (nullopt: of every position).
std::string ratingName(std::optional<int> position, int slot);

// The candidate nearest to `text` when `text` is likely a typo of it (a few letters off).
std::optional<std::string> nearestName(std::string_view text, const std::vector<std::string>& candidates);

}  // namespace tav::cli
