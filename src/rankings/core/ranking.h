#pragma once
// The ranked list of the Player Ratings dialog, built without any window: the rankable
// players of one position and roster category, best first by one rating, each labelled
// with its rank, with the median and the average of that rating. Also the write-back of
// a rating typed over in the list.
//
// Typical use:
//   Ranking r = BuildRanking(doc.GetPlayerFile(), position, ratingSel, category);
//   r.entries[0] is rank 1; r.entries[i].index is where that player's record lies.
//   if (auto typed = ReadTypedNumber(text))
//     WriteRating(doc.GetPlayerFile(), r.entries[i].index, ratingSel, *typed);

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playerfile/change_writer.h"
#include "playerfile/player_facts.h"
#include "playerfile/player_file.h"
#include "playerfile/player_record.h"

namespace tav {

// Rows of the list shown at one time.
inline constexpr int kVisibleRows = 20;

struct RankEntry {
  std::int16_t number = 0;  // bytes 0-1 as stored; not trusted to find the record again
  std::uint32_t index = 0;  // the record's place in the file: a typed rating goes here
  std::string label;        // RankText, name1, " ", name2: raw single-byte text as stored
  std::uint8_t rating = 0;  // the ranked rating as stored, 0..255
};

struct Ranking {
  std::vector<RankEntry> entries;  // best first: entries[i] holds rank i + 1
  int median = 0;                  // rating of rank n / 2 + 1; 0 when nothing matched
  int average = 0;                 // exact sum / n, rounded down; 0 when nothing matched
};

// The slot a Rating-list selection ranks by: 0..19 as given; anything else (no selection,
// -1) ranks by slot 0, so that no byte outside the ratings is ever taken as one.
int RankedSlot(int ratingSel);

// Rankable (byte 46 not 0), of position `positionSel` (byte 47, signed) and of the category
// (kOnTeam; any other categorySel means kFreeAgent).
bool MatchesRanking(const PlayerRecord& record, int positionSel, int categorySel);

// The text in front of the label of rank n (n >= 1): "1." .. "99.", "100" .. "999", then
// three significant digits in exponent form: "1.e+003", "1.01e+003", "3.28e+004".
std::string RankText(std::uint64_t n);

// Orders by rating, largest first, with ties in exactly the order that Shell passes with
// halving gaps give when each gap repeats exchange passes until one exchanges nothing.
void SortBestFirst(std::vector<RankEntry>& entries);

// Reads recordCount() records from where the file stands (the start, between commands),
// keeps the matching ones, sorts and labels them, and rewinds. A record that arrives short
// (the file shortened by another program) ends the pass.
Ranking BuildRanking(PlayerFile& file, int positionSel, int ratingSel, int categorySel);

// A rating edit's text as an unsigned number: leading blanks skipped, then the digits, and
// whatever follows them ignored; a number above 65535 reads as 65535. Nothing when no digit
// follows the blanks (empty, letters, a sign).
std::optional<std::uint16_t> ReadTypedNumber(std::string_view text);

// Writes `typed`, held within 20..99, into rating `slot` of the record at `index` through
// the one write sequence (change_writer.h): only that one byte changes, and only when it
// changes; `recorder` hears of it first. A slot outside 0..19 (no Rating selection) writes
// nothing. The file is left at its start, also when a file operation fails.
void WriteRating(PlayerFile& file, std::uint32_t index, int slot, unsigned typed,
                 const ChangeRecorder& recorder = {});

}  // namespace tav
