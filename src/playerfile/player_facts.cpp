/*
 * Turns a record's raw fields into what front ends show: position names, rating names that depend
 * on the position, roster categories, and names converted from code-page bytes to UTF-8.
 * playerFacts() gathers all of these for one record. changeFacts() does the same for a rating
 * change beside the record the league holds now, and falls back to slot names when there is no
 * record.
 */
#include "playerfile/player_facts.h"

#include <utility>
#include <vector>

namespace tav {

std::optional<int> positionOf(const PlayerRecord& record) {
  if (!isPositionCode(record.position())) return std::nullopt;
  return record.position();
}

std::string positionName(const PlayerRecord& record) {
  return isPositionCode(record.position()) ? std::string(positionInfo(record.position()).name) : std::string();
}

// Going through std::uint8_t turns a byte read as negative into 0..255.
int positionByte(const PlayerRecord& record) { return static_cast<std::uint8_t>(record.position()); }

std::string ratingName(std::optional<int> position, int slot) {
  // A slot beyond the ones the position's group offers falls through to the common names.
  if (position && slot < offeredSlotCount(positionInfo(*position).group))
    return std::string(ratingSlotName(positionInfo(*position).group, slot));
  // Slots from 16 up get their number, so slot 18 is "SLOT18".
  return slot < 16 ? std::string(commonSlotName(slot)) : "SLOT" + std::to_string(slot);
}

std::string ratingNameOf(const PlayerRecord& record, int slot) { return ratingName(positionOf(record), slot); }

NameLookup lookUpPosition(std::string_view text) {
  // A code typed as a number is tried first, up to kPositionCount - 1. Otherwise both the list
  // name and the check-box label are compared after foldName().
  if (auto code = lookUpCode(text, kPositionCount - 1)) return std::move(*code);
  const std::string quoted = "\"" + std::string(text) + "\"";
  const std::string key = foldName(text);
  std::vector<std::string> names, listed;
  for (int code = 0; code < kPositionCount; ++code) {
    const auto& info = positionInfo(code);
    if (key == foldName(info.name) || key == foldName(info.checkLabel)) return {code, {}};
    names.insert(names.end(), {std::string(info.name), std::string(info.checkLabel)});
    // A label that equals the name is listed once; otherwise it appears as "name (label)".
    listed.push_back(info.name == info.checkLabel ? std::string(info.name)
                                                  : std::string(info.name) + " (" + std::string(info.checkLabel) + ")");
  }
  // Without a match, the nearest of all names and labels is offered as a suggestion.
  const auto nearest = nearestName(text, names);
  return {std::nullopt, "unknown position " + quoted + (nearest ? " (did you mean " + *nearest + "?)" : "") +
                            "; positions: " + listedNames(listed) + ", or the code 0..16"};
}

std::optional<int> categoryOf(int status) {
  // A negative status, like one above 4, gets no category.
  if (status >= 0 && status <= 2) return kOnTeam;
  if (status == 3 || status == 4) return kFreeAgent;
  return std::nullopt;
}

// Any category other than kOnTeam is named "Free Agent".
std::string_view categoryName(int category) { return category == kOnTeam ? "On Team" : "Free Agent"; }

std::string statusText(int status) {
  const auto category = categoryOf(status);
  return std::to_string(status) + (category ? " (" + std::string(categoryName(*category)) + ")" : " (no category)");
}

std::string playerNameBytes(const PlayerRecord& record) { return record.name1() + " " + record.name2(); }

std::string playerName(const PlayerRecord& record) { return nameToUtf8(playerNameBytes(record)); }

PlayerFacts playerFacts(const PlayerRecord& record, std::uint64_t index) {
  PlayerFacts facts;
  facts.record = index;
  facts.number = record.number();
  facts.name1 = nameToUtf8(record.name1());
  facts.name2 = nameToUtf8(record.name2());
  facts.name = facts.name1 + " " + facts.name2;
  facts.positionCode = positionByte(record);
  facts.positionName = positionName(record);
  facts.status = record.status();
  facts.category = categoryOf(record.status());
  facts.rankable = record.rankable() != 0;
  // Every slot is named by this record's own position.
  for (int s = 0; s < kRatingCount; ++s) facts.ratings[static_cast<std::size_t>(s)] = {ratingNameOf(record, s), record.rating(s)};
  return facts;
}

ChangeFacts changeFacts(const RatingChange& change, const PlayerRecord* record) {
  // Without a record, the name and position stay empty, and the rating is named as for every
  // position.
  if (!record) return {{}, {}, ratingName(std::nullopt, change.slot)};
  return {playerName(*record), positionName(*record), ratingNameOf(*record, change.slot)};
}

}  // namespace tav
