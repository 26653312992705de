#pragma once
// A rating by any name a user types for it, in any case and with blanks, "_" and "-" alike:
// as the Rating list names it (READ COVERAGE), as the amount field that feeds it is called in
// scripts (read-coverage), as SLOT0..SLOT19 or as its slot number.

#include <optional>
#include <string_view>

#include "common/name_match.h"

namespace tav {

// The slot that `text` names among the ratings of a player of `position` (nullopt: a name
// that stands for its slot in every position); nothing when it names none. A slot number is
// no name here.
std::optional<int> findRating(std::string_view text, std::optional<int> position);
// Whether `text` names a rating of any position.
bool isRatingName(std::string_view text);

// As findRating, or a slot number 0..19; else why not: a rating of other positions only is
// refused naming them, an unknown one with the position's ratings and the nearest when it
// looks like a typo.
NameLookup lookUpRating(std::string_view text, std::optional<int> position);

}  // namespace tav
