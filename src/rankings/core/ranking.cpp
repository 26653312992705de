#include "rankings/core/ranking.h"

#include <algorithm>
#include <numeric>

namespace tav {
namespace {

// Between commands the file stands at its start; keep it so when a file operation fails too.
void backToStart(PlayerFile& file) {
  if (file.isOpen()) file.rewind();
}

std::string decimalDigits(std::uint64_t n) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
    n /= 10;
  } while (n != 0);
  return digits;
}

}  // namespace

int RankedSlot(int ratingSel) { return ratingSel >= 0 && ratingSel < kRatingCount ? ratingSel : 0; }

bool MatchesRanking(const PlayerRecord& record, int positionSel, int categorySel) {
  const bool inCategory = categoryOf(record.status()) == (categorySel == kOnTeam ? kOnTeam : kFreeAgent);
  return inCategory && record.position() == positionSel && record.rankable() != 0;
}

std::string RankText(std::uint64_t n) {
  const std::string digits = decimalDigits(n);
  if (n < 100) return digits + ".";
  if (n < 1000) return digits;

  // Three significant digits, rounded half up on the fourth; a carry raises the power.
  int power = static_cast<int>(digits.size()) - 1;
  int mantissa = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
  if (digits[3] >= '5') ++mantissa;
  if (mantissa == 1000) {
    mantissa = 100;
    ++power;
  }
  std::string text{static_cast<char>('0' + mantissa / 100), '.'};
  const int tail = mantissa % 100;
  if (tail != 0) {
    text.push_back(static_cast<char>('0' + tail / 10));
    if (tail % 10 != 0) text.push_back(static_cast<char>('0' + tail % 10));
  }
  text += "e+";
  const std::string exponent = decimalDigits(static_cast<std::uint64_t>(power));
  text.append(exponent.size() < 3 ? 3 - exponent.size() : 0, '0');
  return text + exponent;
}

void SortBestFirst(std::vector<RankEntry>& entries) {
  // At one gap, exchange passes repeated until a pass exchanges nothing are a bubble sort
  // of every chain i, i + gap, i + 2·gap, ...; bubble sort never exchanges equals, so each
  // chain ends up stably sorted. A stable sort per chain gives the same order without the
  // passes' quadratic worst case.
  const std::size_t n = entries.size();
  if (n < 2) return;
  std::vector<std::size_t> order(n);  // order[p]: the entry standing at place p
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto better = [&entries](std::size_t a, std::size_t b) { return entries[a].rating > entries[b].rating; };
  std::vector<std::size_t> chain;
  for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
    for (std::size_t start = 0; start < gap; ++start) {
      chain.clear();
      for (std::size_t p = start; p < n; p += gap) chain.push_back(order[p]);
      std::stable_sort(chain.begin(), chain.end(), better);
      std::size_t k = 0;
      for (std::size_t p = start; p < n; p += gap) order[p] = chain[k++];
    }
  }
  std::vector<RankEntry> sorted;
  sorted.reserve(n);
  for (std::size_t p : order) sorted.push_back(std::move(entries[p]));
  entries = std::move(sorted);
}

Ranking BuildRanking(PlayerFile& file, int positionSel, int ratingSel, int categorySel) {
  Ranking ranking;
  const int slot = RankedSlot(ratingSel);
  std::uint64_t sum = 0;
  try {
    const std::uint32_t count = file.recordCount();
    PlayerRecord record;
    for (std::uint32_t index = 0; index < count; ++index) {
      if (file.readNext(record) != kRecordSize) break;  // shortened meanwhile: nothing more to rank
      if (!MatchesRanking(record, positionSel, categorySel)) continue;
      RankEntry entry;
      entry.number = record.number();
      entry.index = index;
      entry.label = playerNameBytes(record);
      entry.rating = record.rating(slot);
      sum += entry.rating;
      ranking.entries.push_back(std::move(entry));
    }
  } catch (...) {
    backToStart(file);
    throw;
  }
  file.rewind();

  SortBestFirst(ranking.entries);
  const std::size_t n = ranking.entries.size();
  for (std::size_t i = 0; i < n; ++i) ranking.entries[i].label.insert(0, RankText(i + 1));
  if (n > 0) {
    ranking.median = ranking.entries[n / 2].rating;
    ranking.average = static_cast<int>(sum / n);
  }
  return ranking;
}

std::optional<std::uint16_t> ReadTypedNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    // Beyond what the field holds: the most it holds, so that a long number writes 99
    // rather than wrapping round to a rating of 20.
    if (value > 65535) return std::uint16_t{65535};
  }
  return static_cast<std::uint16_t>(value);
}

void WriteRating(PlayerFile& file, std::uint32_t index, int slot, unsigned typed, const ChangeRecorder& recorder) {
  if (slot < 0 || slot >= kRatingCount) return;
  ChangeWriter writer(file, recorder);  // the read and the write, with no one writing between
  PlayerRecord record;
  if (!writer.league().readAt(index, record))
    throw FileError("record " + std::to_string(index) + " is not in " + file.path() + " (it holds " +
                    std::to_string(writer.league().recordCount()) + " records)");
  PlayerRecord written = record;
  written.setRating(slot, holdRating(typed));
  writer.plan(index, record, written);
  writer.write();
}

}  // namespace tav
