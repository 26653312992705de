#pragma once
// Plausible league player files made up from a seed: for the demo, for trying the program
// by hand (tavrolin-sample-league), and for the tests and benchmarks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "playerfile/player_record.h"

namespace tav::sample {

// A record with number = index, the given names and position, status 0, rankable 1 and
// every rating `rating`. Bytes that nothing interprets get a pattern of their own so that
// a test notices when one of them changes.
PlayerRecord makeRecord(std::uint16_t index, std::uint8_t position, const std::string& name1 = "JOHN",
                        const std::string& name2 = "SMITH", std::uint8_t rating = 50);

// Any byte to any value, as another program may have written it.
void setByte(PlayerRecord& r, std::size_t offset, std::uint8_t value);
void setNumber(PlayerRecord& r, std::int16_t number);
void setStatus(PlayerRecord& r, std::uint8_t status);
void setRankable(PlayerRecord& r, std::uint8_t rankable);
void setPosition(PlayerRecord& r, std::int8_t position);
void setName1Raw(PlayerRecord& r, const std::string& bytes);  // up to 11 bytes, no terminator added when 11
void setName2Raw(PlayerRecord& r, const std::string& bytes);  // up to 23 bytes
void setRatingRaw(PlayerRecord& r, int slot, std::uint8_t value);  // any value 0..255

// The file's bytes: the records back to back, then `trailing` (a partial record).
std::vector<std::uint8_t> leagueBytes(const std::vector<PlayerRecord>& records,
                                      const std::vector<std::uint8_t>& trailing = {});
// Creates or replaces `path`; throws std::runtime_error when it cannot be written.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A plausible league: every position, every roster status, some players not rankable,
// some ratings and position bytes out of range. The same seed gives the same league.
std::vector<PlayerRecord> sampleLeague(std::uint32_t count, std::uint32_t seed = 1);

}  // namespace tav::sample
