/*
 * Resolves text to a rating slot from 0 to 19. spellings lists, for one position or for none,
 * every accepted spelling in order: rating names, amount option names, then SLOT0..SLOT19.
 * findSpelling returns the slot of the first entry whose folded form matches. lookUpRating builds
 * its error message on top of this: it names the positions that do own the text, or suggests the
 * nearest spelling.
 */
#include "adjust/core/rating_lookup.h"

#include <string>
#include <utility>
#include <vector>

#include "adjust/core/adjustment.h"
#include "playerfile/player_facts.h"

namespace tav {
namespace {

// An amount field names the slot it feeds for the positions of its group box, also where the
// form leaves a position of that group out (Intercept reaches neither DT nor DE, yet the
// Rating list offers INTERCEPT for both).
bool amountNames(const FormField& field, int position) {
  // For slots 0..15, only the position's own bit counts. For a group slot, any position sharing a
  // group with some code in the mask is accepted, so a position missing from the mask can still be
  // accepted.
  const PositionGroup group = positionInfo(position).group;
  for (int q = 0; q < kPositionCount; ++q)
    if ((field.positions >> q) & 1u)
      if (q == position || (field.slot >= 16 && positionInfo(q).group == group)) return true;
  return false;
}

struct Spelling {
  std::string shown;
  int slot;
};

// Without a position, only the 16 common slots are offered by name.
int offeredSlots(std::optional<int> position) { return position ? offeredSlotCount(positionInfo(*position).group) : 16; }

// Every spelling of a rating of `position`, or of every position.
std::vector<Spelling> spellings(std::optional<int> position) {
  std::vector<Spelling> out;
  for (int slot = 0; slot < offeredSlots(position); ++slot) out.push_back({ratingName(position, slot), slot});
  for (const FormField& field : formFields())
    if (field.kind == FieldKind::Amount && (position ? amountNames(field, *position) : field.slot < 16))
      out.push_back({std::string(field.name), field.slot});
  // SLOTn is accepted for all 20 slots, including those the position's group does not offer.
  for (int slot = 0; slot < kRatingCount; ++slot) out.push_back({"SLOT" + std::to_string(slot), slot});
  return out;
}

std::optional<int> findSpelling(const std::vector<Spelling>& list, const std::string& key) {
  for (const Spelling& s : list)
    if (foldName(s.shown) == key) return s.slot;
  return std::nullopt;
}

}  // namespace

std::optional<int> findRating(std::string_view text, std::optional<int> position) {
  return findSpelling(spellings(position), foldName(text));
}

bool isRatingName(std::string_view text) {
  for (int code = 0; code < kPositionCount; ++code)
    if (findRating(text, code)) return true;
  return false;
}

NameLookup lookUpRating(std::string_view text, std::optional<int> position) {
  // Whatever lookUpCode accepts, up to kRatingCount - 1, is settled before any name is tried.
  if (auto slot = lookUpCode(text, kRatingCount - 1)) return std::move(*slot);
  const std::string quoted = "\"" + std::string(text) + "\"";
  const std::string key = foldName(text);
  const auto own = spellings(position);
  if (const auto slot = findSpelling(own, key)) return {*slot, {}};

  const std::string whose = position ? std::string(positionInfo(*position).name) : "every position";
  std::vector<std::string> owners;
  std::optional<int> ownersSlot;
  // Checks every position to find the owners of the text; ownersSlot ends as the last owner's
  // slot.
  for (int code = 0; code < kPositionCount; ++code)
    if (const auto slot = findSpelling(spellings(code), key)) {
      owners.push_back(std::string(positionInfo(code).name));
      ownersSlot = slot;
    }
  if (!owners.empty()) {
    if (position) return {std::nullopt, quoted + " does not apply to " + whose + " (a rating of " + listedNames(owners) + ")"};
    return {std::nullopt, quoted + " is a rating of " + listedNames(owners) + " only; for every position it is " +
                              "SLOT" + std::to_string(*ownersSlot)};
  }
  std::vector<std::string> candidates, listNames;
  // Suggestions draw on all of the position's own spellings, while the listed names cover only the
  // offered rating names.
  for (const Spelling& s : own) candidates.push_back(s.shown);
  for (int slot = 0; slot < offeredSlots(position); ++slot) listNames.push_back(ratingName(position, slot));
  const auto nearest = nearestName(text, candidates);
  return {std::nullopt, "unknown rating " + quoted + (nearest ? " (did you mean " + *nearest + "?)" : "") +
                            "; the ratings of " + whose + ": " + listedNames(listNames) +
                            " (or as the amount options spell them, or SLOT0..SLOT19)"};
}

}  // namespace tav
