#include "common/name_match.h"

#include <algorithm>

#include "common/integer_field.h"

namespace tav {
namespace {

// Letters left out, added, changed or swapped with their neighbour, each counting one.
std::size_t editDistance(std::string_view a, std::string_view b) {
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

}  // namespace

std::string foldName(std::string_view text) {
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

std::optional<std::string> nearestName(std::string_view text, const std::vector<std::string>& candidates) {
  const std::string key = foldName(text);
  // A typo is a letter or two in a short name, up to three in a long one.
  const std::size_t allowed = key.size() <= 4 ? 1 : key.size() <= 8 ? 2 : 3;
  std::optional<std::string> best;
  std::pair<std::size_t, unsigned> bestDistance{allowed + 1, 0};
  for (const auto& candidate : candidates) {
    // Between spellings as near as each other, the first, unless the user writes as the
    // amount options do and a later one does too.
    const bool sameStyle = (text.find('-') != std::string_view::npos) == (candidate.find('-') != std::string::npos);
    const std::pair d{editDistance(key, foldName(candidate)), sameStyle ? 0u : 1u};
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

std::optional<NameLookup> lookUpCode(std::string_view text, int max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  if (const auto code = parseIntegerField(text, 0, max)) return NameLookup{static_cast<int>(*code), {}};
  return NameLookup{std::nullopt, "\"" + std::string(text) + "\": " + integerRangeMessage(0, max)};
}

std::string listedNames(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

}  // namespace tav
