/*
 * Searches a league for players by name and edits one player's ratings. findPlayers rewinds the
 * reader and scans every record, keeping a FoundPlayer for each match. PlayerCard::load reads one
 * record into facts and keeps the text drawn for each rating. writeRating compares a field's text
 * with what was drawn and writes a typed number through WriteRating.
 */
#include "rankings/core/player_finder.h"

#include "rankings/core/ranking.h"

namespace tav {

std::vector<FoundPlayer> findPlayers(LeagueReader& league, const NameSearch& search) {
  std::vector<FoundPlayer> found;
  league.rewind();
  PlayerRecord record;
  while (league.next(record)) {
    if (!search.matches(record)) continue;
    // The matching record is taken to be the one just before league.index().
    found.push_back({static_cast<std::uint32_t>(league.index() - 1), playerName(record), positionName(record),
                     record.number(), statusText(record.status())});
  }
  return found;
}

bool PlayerCard::load(LeagueReader& league, std::uint32_t record) {
  PlayerRecord read;
  // A failed read leaves loaded() false, so isTyped then reports nothing typed.
  m_loaded = league.readAt(record, read);
  if (!m_loaded) return false;
  m_facts = playerFacts(read, record);
  for (int s = 0; s < kRatingCount; ++s)
    m_drawn[static_cast<std::size_t>(s)] = std::to_string(m_facts.ratings[static_cast<std::size_t>(s)].value);
  return true;
}

bool PlayerCard::isTyped(int slot, std::string_view text) const { return m_loaded && text != drawn(slot); }

std::optional<std::string> PlayerCard::writeRating(PlayerFile& file, int slot, std::string_view text,
                                                   const ChangeRecorder& recorder) {
  if (!isTyped(slot, text)) return std::nullopt;
  // A typed text without a number writes nothing: a typo destroys no rating.
  if (const std::optional<std::uint16_t> typed = ReadTypedNumber(text)) {
    WriteRating(file, static_cast<std::uint32_t>(m_facts.record), slot, *typed, recorder);
    // The card keeps the value as holdRating keeps it, so that it matches what the file holds.
    m_facts.ratings[static_cast<std::size_t>(slot)].value = holdRating(*typed);  // what the file now holds
    m_drawn[static_cast<std::size_t>(slot)] = std::to_string(holdRating(*typed));
  }
  // When the text held no number, this is the earlier drawn text, so the field goes back to it.
  return drawn(slot);
}

}  // namespace tav
