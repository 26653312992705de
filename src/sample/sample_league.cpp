/*
 * Builds player records byte by byte and writes them out as a league file. makeRecord starts each
 * record from a pattern fill and then sets its fields through the setters, each of which copies
 * the record's bytes, changes them and builds a new PlayerRecord from them. sampleLeague draws
 * names, statuses, rankable flags, positions and ratings from a generator seeded by the caller, so
 * one seed yields the same records each time; leagueBytes joins them with any trailing partial
 * record for writeFile.
 */
#include "sample/sample_league.h"

#include <array>
#include <fstream>
#include <random>
#include <stdexcept>

namespace tav::sample {
namespace {

constexpr std::array<const char*, 24> kFirstNames{
    "JOHN", "MIKE", "DAVE", "STEVE", "CHRIS", "JAMES", "ROBERT", "TONY", "KEVIN", "BRIAN", "MARCUS", "DEREK",
    "JEROME", "CURTIS", "LARRY", "TERRY", "RANDY", "ANDRE", "WALTER", "REGGIE", "BO", "JOSÉ", "RAÚL", "Quincy"};
constexpr std::array<const char*, 24> kLastNames{
    "SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "MILLER", "DAVIS", "WILSON", "ANDERSON", "TAYLOR",
    "THOMAS", "MOORE", "JACKSON", "MARTIN", "THOMPSON", "WHITE", "HARRIS", "Gregory", "LEWIS", "ROBINSON",
    "WALKER", "YOUNG", "MUÑOZ", "O'BRIEN"};

// Our sources are UTF-8; the file holds the names' bytes.
std::string nameBytes(const std::string& utf8) {
  // A name with a character that Windows-1252 cannot hold makes the whole record fail with
  // invalid_argument instead of being stored mangled.
  auto bytes = nameFromUtf8(utf8);
  if (!bytes) throw std::invalid_argument("name has no Windows-1252 bytes: " + utf8);
  return *bytes;
}

void putText(PlayerRecord& r, std::size_t offset, std::size_t width, const std::string& bytes) {
  if (bytes.size() > width) throw std::invalid_argument("name too long for its field: " + bytes);
  PlayerRecord::Bytes b = r.bytes();
  // The name fills the field from its start and zeros the rest, so a name shorter than the field
  // ends in a zero terminator, and one exactly as long has none.
  for (std::size_t i = 0; i < width; ++i) b[offset + i] = i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
  // Bytes after the terminator mean nothing; fill them so that a change shows.
  for (std::size_t i = bytes.size() + 1; i < width; ++i) b[offset + i] = static_cast<std::uint8_t>('~');
  r = PlayerRecord(b);
}

}  // namespace

PlayerRecord makeRecord(std::uint16_t index, std::uint8_t position, const std::string& name1,
                        const std::string& name2, std::uint8_t rating) {
  PlayerRecord::Bytes pattern{};
  // Each byte differs by record and by position: for record 2, byte 0 is 0*7 + 2*13 + 1 = 27 and
  // byte 1 is 34, so a byte moved or overwritten between records is visible.
  for (std::size_t i = 0; i < kRecordSize; ++i) pattern[i] = static_cast<std::uint8_t>((i * 7 + index * 13 + 1) & 0xFF);
  PlayerRecord r(pattern);
  setNumber(r, static_cast<std::int16_t>(index));
  setStatus(r, 0);
  setName1Raw(r, nameBytes(name1));
  setName2Raw(r, nameBytes(name2));
  setRankable(r, 1);
  setPosition(r, static_cast<std::int8_t>(position));
  for (int s = 0; s < kRatingCount; ++s) setRatingRaw(r, s, rating);
  return r;
}

void setByte(PlayerRecord& r, std::size_t offset, std::uint8_t value) {
  PlayerRecord::Bytes b = r.bytes();
  // at() throws std::out_of_range for an offset past the record instead of writing outside it.
  b.at(offset) = value;
  r = PlayerRecord(b);
}

void setNumber(PlayerRecord& r, std::int16_t number) {
  // The number is stored low byte first: -1 becomes 0xFFFF, so bytes 0xFF and 0xFF, and 300
  // becomes 0x2C then 0x01.
  auto u = static_cast<std::uint16_t>(number);
  setByte(r, 0, static_cast<std::uint8_t>(u & 0xFF));
  setByte(r, 1, static_cast<std::uint8_t>(u >> 8));
}
void setStatus(PlayerRecord& r, std::uint8_t status) { setByte(r, 3, status); }
void setRankable(PlayerRecord& r, std::uint8_t rankable) { setByte(r, 46, rankable); }
void setPosition(PlayerRecord& r, std::int8_t position) { setByte(r, 47, static_cast<std::uint8_t>(position)); }
void setName1Raw(PlayerRecord& r, const std::string& bytes) { putText(r, 12, 11, bytes); }
void setName2Raw(PlayerRecord& r, const std::string& bytes) { putText(r, 23, 23, bytes); }
void setRatingRaw(PlayerRecord& r, int slot, std::uint8_t value) {
  setByte(r, kRatingOffset + static_cast<std::size_t>(slot), value);
}

std::vector<std::uint8_t> leagueBytes(const std::vector<PlayerRecord>& records,
                                      const std::vector<std::uint8_t>& trailing) {
  std::vector<std::uint8_t> out;
  out.reserve(records.size() * kRecordSize + trailing.size());
  for (const auto& r : records) out.insert(out.end(), r.bytes().begin(), r.bytes().end());
  out.insert(out.end(), trailing.begin(), trailing.end());
  return out;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<PlayerRecord> sampleLeague(std::uint32_t count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&rng](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  constexpr std::array<std::uint8_t, 7> kStatuses{0, 1, 2, 3, 4, 5, 255};
  constexpr std::array<std::int8_t, 4> kStrayPositions{17, 127, -128, -1};
  constexpr std::array<std::uint8_t, 4> kStrayRatings{0, 19, 100, 255};

  std::vector<PlayerRecord> league;
  league.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto r = makeRecord(static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i % kPositionCount),
                        kFirstNames[pick(kFirstNames.size())], kLastNames[pick(kLastNames.size())]);
    // Most players are on a team; a few carry a status that is neither category.
    std::uint32_t s = pick(20);
    // s runs over 0..19: 0..11 give status 0, 1 or 2 (four values of s each), 12..17 give 3 or 4
    // (three each), 18 gives 5 and 19 gives 255; for example s = 13 picks kStatuses[3 + 1], status
    // 4.
    setStatus(r, s < 12 ? kStatuses[s % 3] : s < 18 ? kStatuses[3 + s % 2] : kStatuses[5 + s % 2]);
    if (pick(10) == 0) setRankable(r, 0);
    if (pick(50) == 0) setPosition(r, kStrayPositions[pick(kStrayPositions.size())]);
    for (int slot = 0; slot < kRatingCount; ++slot)
      setRatingRaw(r, slot, pick(40) == 0 ? kStrayRatings[pick(kStrayRatings.size())]
                                          : static_cast<std::uint8_t>(30 + pick(66)));
    league.push_back(r);
  }
  return league;
}

}  // namespace tav::sample
