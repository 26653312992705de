// Fills the position and rating names into the manual page of tavrolin-cli at build time,
// from the tables the program itself uses, so that it keeps no copy of its own.
//   tavrolin-fill-names IN OUT   replaces {{POSITIONS}} and {{RATINGS}} in IN

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "playerfile/player_record.h"

namespace {

using tav::PositionGroup;

constexpr PositionGroup kGroups[] = {PositionGroup::Line,   PositionGroup::Receiver, PositionGroup::Quarterback,
                                     PositionGroup::Punter, PositionGroup::Kicker,   PositionGroup::Defense};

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
  if (argc != 3) {
    std::cerr << "usage: tavrolin-fill-names IN OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "tavrolin-fill-names: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string out = text.str();
  // One entry a line, without the blank line between entries.
  replace(out, "{{POSITIONS}}", ".PD 0\n" + roffPositions() + ".PD");
  replace(out, "{{RATINGS}}", ".PD 0\n" + roffRatings() + ".PD");
  std::ofstream file(argv[2]);
  file << out;
  if (!file.flush()) {
    std::cerr << "tavrolin-fill-names: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
