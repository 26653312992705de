// Fills the position and rating names into the manual page and the completion of
// tavrolin-cli at build time, from the tables the program itself uses, so that neither
// keeps a copy of its own.
//   tavrolin-fill-names roff|bash IN OUT   replaces {{POSITIONS}} and {{RATINGS}} in IN

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "playerfile/player_record.h"

namespace {

using tav::PositionGroup;

constexpr PositionGroup kGroups[] = {PositionGroup::Line,   PositionGroup::Receiver, PositionGroup::Quarterback,
                                     PositionGroup::Punter, PositionGroup::Kicker,   PositionGroup::Defense};

// Every name a user may type for a position or a rating, each once, in table order.
std::vector<std::string> positionWords() {
  std::vector<std::string> words;
  std::set<std::string_view> seen;
  for (int code = 0; code < tav::kPositionCount; ++code)
    for (auto name : {tav::positionInfo(code).checkLabel, tav::positionInfo(code).name})
      if (seen.insert(name).second) words.emplace_back(name);
  return words;
}

std::vector<std::string> ratingWords() {
  std::vector<std::string> words;
  std::set<std::string_view> seen;
  for (auto group : kGroups)
    for (int slot = 0; slot < tav::offeredSlotCount(group); ++slot)
      if (auto name = tav::ratingSlotName(group, slot); seen.insert(name).second) words.emplace_back(name);
  return words;
}

std::string bashWords(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += "    '" + w + "'\n";
  return out;
}

// roff: every position with its label and code.
std::string roffPositions() {
  std::string out;
  for (int code = 0; code < tav::kPositionCount; ++code) {
    const auto& info = tav::positionInfo(code);
    out += ".TP 6\n.B " + std::to_string(code) + "\n" + std::string(info.name);
    if (info.checkLabel != info.name) out += " (" + std::string(info.checkLabel) + ")";
    out += "\n";
  }
  return out;
}

// roff: slots 0..15 by their one name, slots 16..19 by the name each group of positions gives them.
std::string roffRatings() {
  std::string out;
  for (int slot = 0; slot < 16; ++slot)
    out += ".TP 6\n.B " + std::to_string(slot) + "\n" + std::string(tav::commonSlotName(slot)) + "\n";
  for (int slot = 16; slot < tav::kRatingCount; ++slot) {
    std::string line;
    for (auto group : kGroups) {
      if (slot >= tav::offeredSlotCount(group)) continue;
      std::string labels;
      for (int code = 0; code < tav::kPositionCount; ++code)
        if (tav::positionInfo(code).group == group)
          labels += (labels.empty() ? "" : " ") + std::string(tav::positionInfo(code).checkLabel);
      line += (line.empty() ? "" : "; ") + std::string(tav::ratingSlotName(group, slot)) + " for " + labels;
    }
    out += ".TP 6\n.B " + std::to_string(slot) + "\n" + line + "\n";
  }
  return out;
}

void replace(std::string& text, const std::string& key, const std::string& value) {
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string format = argc == 4 ? argv[1] : "";
  if (format != "roff" && format != "bash") {
    std::cerr << "usage: tavrolin-fill-names roff|bash IN OUT\n";
    return 2;
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::cerr << "tavrolin-fill-names: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string out = text.str();
  std::string positions = format == "roff" ? roffPositions() : bashWords(positionWords());
  std::string ratings = format == "roff" ? roffRatings() : bashWords(ratingWords());
  positions.pop_back();
  ratings.pop_back();
  if (format == "roff") {
    // One entry a line, without the blank line between entries.
    positions = ".PD 0\n" + positions + "\n.PD";
    ratings = ".PD 0\n" + ratings + "\n.PD";
  }
  replace(out, "{{POSITIONS}}", positions);
  replace(out, "{{RATINGS}}", ratings);
  std::ofstream file(argv[3]);
  file << out;
  if (!file.flush()) {
    std::cerr << "tavrolin-fill-names: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
