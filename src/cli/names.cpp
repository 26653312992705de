/*
 * Turns what a user types for a position or a rating into its code or slot, and gives output one
 * name for each rating. Every comparison is between normalized() forms. spellings() lists a
 * position's Rating list names, then the amount fields that feed its slots, then SLOT0..SLOT19,
 * and lookups take the first match in that order. Refusals go through usageError with the valid
 * names and, when nearestName finds one within a few edits, a suggestion.
 */
#include "cli/names.h"

#include <algorithm>

#include "adjust/core/adjustment.h"
#include "cli/args.h"
#include "cli/cli_error.h"
#include "playerfile/player_record.h"

namespace tav::cli {
namespace {

// Any case, blanks around ignored, and " ", "_", "-" taken alike: "read-coverage",
// "READ COVERAGE" and "Read_Coverage" are one name.
std::string normalized(std::string_view text) {
  // Only blanks and tabs are trimmed and only ASCII letters raised: "  read-coverage " becomes
  // "READ_COVERAGE"; a text of blanks alone gives an empty key.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '-') c = '_';
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string slotColumn(int slot) { return "SLOT" + std::to_string(slot); }

// An amount field names the slot it feeds for the positions of its group box, also where the
// form leaves a position of that group out (Intercept reaches neither DT nor DE, yet the
// Rating list offers INTERCEPT for both).
bool amountNames(const FormField& field, int position) {
  // Bit q of field.positions stands for position code q. Slots below 16 need the position's own
  // bit; for slot 16 and up, any position of the same group counts.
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

// Every spelling of a rating of `position`, or of every position.
std::vector<Spelling> spellings(std::optional<int> position) {
  std::vector<Spelling> out;
  // Without a position, only the 16 common names and the amount fields of slots below 16 are
  // listed; SLOT0..SLOT19 are added either way.
  const int offered = position ? offeredSlotCount(positionInfo(*position).group) : 16;
  for (int slot = 0; slot < offered; ++slot) out.push_back({ratingName(position, slot), slot});
  for (const FormField& field : formFields())
    if (field.kind == FieldKind::Amount && (position ? amountNames(field, *position) : field.slot < 16))
      out.push_back({std::string(field.name), field.slot});
  for (int slot = 0; slot < kRatingCount; ++slot) out.push_back({slotColumn(slot), slot});
  return out;
}

std::optional<int> findSpelling(const std::vector<Spelling>& list, const std::string& key) {
  for (const Spelling& s : list)
    if (normalized(s.shown) == key) return s.slot;
  return std::nullopt;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// Letters left out, added, changed or swapped with their neighbour, each counting one.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // This is an optimal-string-alignment table: d[i][j] is the distance between the first i letters
  // of a and the first j of b. "SPEDE" against "SPEED" costs 1 through the swap step.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

std::string didYouMean(std::string_view text, const std::vector<std::string>& candidates) {
  const auto nearest = nearestName(text, candidates);
  return nearest ? " (did you mean " + *nearest + "?)" : "";
}

}  // namespace

std::optional<std::string> nearestName(std::string_view text, const std::vector<std::string>& candidates) {
  const std::string key = normalized(text);
  // A typo is a letter or two in a short name, up to three in a long one.
  const std::size_t allowed = key.size() <= 4 ? 1 : key.size() <= 8 ? 2 : 3;
  std::optional<std::string> best;
  // Starting at allowed + 1 lets only distances up to allowed win. Pairs compare distance first,
  // then style, and the strict < keeps the earlier of full ties. For "read-covrage", "READ
  // COVERAGE" gives {1,1} and a later "read-coverage" gives {1,0}, so the dashed one wins.
  std::pair<std::size_t, unsigned> bestDistance{allowed + 1, 0};
  for (const auto& candidate : candidates) {
    // Between spellings as near as each other, the first, unless the user writes as the
    // amount options do and a later one does too.
    const bool sameStyle = (text.find('-') != std::string_view::npos) == (candidate.find('-') != std::string::npos);
    const std::pair d{editDistance(key, normalized(candidate)), sameStyle ? 0u : 1u};
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

int resolvePosition(std::string_view text, std::string_view where) {
  if (allDigits(text)) return static_cast<int>(parseInteger(text, 0, kPositionCount - 1, where));
  const std::string key = normalized(text);
  // Names and labels are gathered while searching, so a refusal can suggest the nearest one and
  // list every position as NAME (LABEL), or as NAME alone where the two are the same.
  std::vector<std::string> names, listed;
  for (int code = 0; code < kPositionCount; ++code) {
    const auto& info = positionInfo(code);
    if (key == normalized(info.name) || key == normalized(info.checkLabel)) return code;
    names.insert(names.end(), {std::string(info.name), std::string(info.checkLabel)});
    listed.push_back(info.name == info.checkLabel ? std::string(info.name)
                                                  : std::string(info.name) + " (" + std::string(info.checkLabel) + ")");
  }
  usageError(std::string(where) + ": unknown position \"" + std::string(text) + "\"" + didYouMean(text, names) +
             "; positions: " + joined(listed) + ", or the code 0..16");
}

std::optional<int> findRating(std::string_view text, std::optional<int> position) {
  return findSpelling(spellings(position), normalized(text));
}

// True when the text names a rating of at least one position code, checked one code at a time.
bool isRatingName(std::string_view text) {
  for (int code = 0; code < kPositionCount; ++code)
    if (findRating(text, code)) return true;
  return false;
}

int resolveRating(std::string_view text, std::optional<int> position, std::string_view where) {
  if (allDigits(text)) return static_cast<int>(parseInteger(text, 0, kRatingCount - 1, where));
  const std::string key = normalized(text);
  const auto own = spellings(position);
  // Digits are tried first, then this position's own spellings; only on a miss are the other
  // positions searched, to explain the refusal.
  if (const auto slot = findSpelling(own, key)) return *slot;

  const std::string quoted = "\"" + std::string(text) + "\"";
  const std::string whose = position ? std::string(positionInfo(*position).name) : "every position";
  std::vector<std::string> owners;
  std::optional<int> ownersSlot;
  for (int code = 0; code < kPositionCount; ++code)
    if (const auto slot = findSpelling(spellings(code), key)) {
      owners.push_back(std::string(positionInfo(code).name));
      // The slot kept is the one found for the last matching position, and it is the one that the
      // every-position message names as SLOTn.
      ownersSlot = slot;
    }
  if (!owners.empty()) {
    if (position) usageError(std::string(where) + ": " + quoted + " does not apply to " + whose + " (a rating of " + joined(owners) + ")");
    usageError(std::string(where) + ": " + quoted + " is a rating of " + joined(owners) + " only; for every position it is " +
               slotColumn(*ownersSlot));
  }
  std::vector<std::string> candidates, listNames;
  for (const Spelling& s : own) candidates.push_back(s.shown);
  const int offered = position ? offeredSlotCount(positionInfo(*position).group) : 16;
  // The suggestion is drawn from every spelling, but the message lists only the Rating list names.
  for (int slot = 0; slot < offered; ++slot) listNames.push_back(ratingName(position, slot));
  usageError(std::string(where) + ": unknown rating " + quoted + didYouMean(text, candidates) + "; the ratings of " +
             whose + ": " + joined(listNames) + " (or as the amount options spell them, or SLOT0..SLOT19)");
}

std::string ratingName(std::optional<int> position, int slot) {
  // A slot past what the position's group offers, or any slot with no position, falls back to the
  // common name below 16 or to SLOTn: slot 18 with no position gives "SLOT18".
  if (position && slot < offeredSlotCount(positionInfo(*position).group))
    return std::string(ratingSlotName(positionInfo(*position).group, slot));
  return slot < 16 ? std::string(commonSlotName(slot)) : slotColumn(slot);
}

}  // namespace tav::cli
