#pragma once
// Find Player without a window: the players whose name holds a typed text, and the card of
// one of them, on which a rating typed over is written by Player Ratings' rules.
//
// Typical use:
//   const auto found = findPlayers(league, *NameSearch::fromUtf8(text));
//   PlayerCard card;
//   card.load(league, found[i].record);
//   if (auto shown = card.writeRating(file, slot, fieldText, recorder)) field = *shown;  // left the field

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playerfile/league.h"
#include "playerfile/name_search.h"
#include "playerfile/player_facts.h"
#include "playerfile/player_file.h"
#include "playerfile/change_writer.h"

namespace tav {

// A row of the matches: who he is, without his ratings.
struct FoundPlayer {
  std::uint32_t record = 0;
  std::string name;      // UTF-8
  std::string position;  // empty for a position byte outside 0..16
  int number = 0;
  std::string status;    // statusText()
};

// The players whose name `search` finds, in file order, the league read from its first record.
std::vector<FoundPlayer> findPlayers(LeagueReader& league, const NameSearch& search);

class PlayerCard {
 public:
  // Reads the player of `record` as the league holds him now; false, and no card, when it
  // no longer holds that record.
  bool load(LeagueReader& league, std::uint32_t record);
  bool loaded() const { return m_loaded; }
  const PlayerFacts& facts() const { return m_facts; }
  // What rating field `slot` shows.
  const std::string& drawn(int slot) const { return m_drawn.at(static_cast<std::size_t>(slot)); }
  // Whether field `slot`, holding `text`, holds a typed rating: not what was drawn there.
  bool isTyped(int slot, std::string_view text) const;

  // Field `slot` was left holding `text`. A typed number goes into that rating of the
  // player's record, held within 20..99, through the one write sequence, which tells
  // `recorder` first; a text without a number writes nothing. Returns what the field is to
  // show then (the rating as the file holds it, or as drawn before), or nothing when
  // nothing was typed.
  std::optional<std::string> writeRating(PlayerFile& file, int slot, std::string_view text,
                                         const ChangeRecorder& recorder = {});

 private:
  bool m_loaded = false;
  PlayerFacts m_facts;
  std::array<std::string, kRatingCount> m_drawn;
};

}  // namespace tav
