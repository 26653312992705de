#include "playerfile/name_search.h"

#include <algorithm>
#include <array>

#include "playerfile/player_facts.h"

namespace tav {
namespace {

// The plain capital of each accented capital of the code page, 0 where there is none (Æ, ß,
// Þ and the like stand for no single plain letter).
constexpr std::array<char, 128> plainCapitals() {
  std::array<char, 128> plain{};
  const auto set = [&plain](unsigned from, unsigned to, char letter) {
    for (unsigned b = from; b <= to; ++b) plain[b - 0x80] = letter;
  };
  set(0x8A, 0x8A, 'S');  // Š
  set(0x8E, 0x8E, 'Z');  // Ž
  set(0x9F, 0x9F, 'Y');  // Ÿ
  set(0xC0, 0xC5, 'A');
  set(0xC7, 0xC7, 'C');
  set(0xC8, 0xCB, 'E');
  set(0xCC, 0xCF, 'I');
  set(0xD0, 0xD0, 'D');  // Ð
  set(0xD1, 0xD1, 'N');
  set(0xD2, 0xD6, 'O');
  set(0xD8, 0xD8, 'O');  // Ø
  set(0xD9, 0xDC, 'U');
  set(0xDD, 0xDD, 'Y');
  return plain;
}
constexpr std::array<char, 128> kPlainCapitals = plainCapitals();

// A capital of the name matches a capital typed when they are one letter, or when the typed
// one is its plain form.
bool sameLetter(char typed, char named) {
  if (typed == named) return true;
  const auto b = static_cast<unsigned char>(named);
  return b >= 0x80 && kPlainCapitals[b - 0x80] != 0 && kPlainCapitals[b - 0x80] == typed;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), upperCodePage);
  return text;
}

}  // namespace

char upperCodePage(char c) {
  const auto b = static_cast<unsigned char>(c);
  if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) return static_cast<char>(b - 0x20);
  switch (b) {
    case 0x9A: return '\x8A';  // š
    case 0x9C: return '\x8C';  // œ
    case 0x9E: return '\x8E';  // ž
    case 0xFF: return '\x9F';  // ÿ
    default: return c;
  }
}

std::optional<NameSearch> NameSearch::fromUtf8(std::string_view text) {
  const auto bytes = nameFromUtf8(text);
  if (!bytes) return std::nullopt;
  return NameSearch(upper(*bytes));
}

bool NameSearch::matches(const PlayerRecord& record) const { return matchesName(playerNameBytes(record)); }

bool NameSearch::matchesName(std::string_view name) const {
  if (key_.empty()) return true;
  const std::string named = upper(std::string(name));
  return std::search(named.begin(), named.end(), key_.begin(), key_.end(),
                     [](char n, char k) { return sameLetter(k, n); }) != named.end();
}

}  // namespace tav
