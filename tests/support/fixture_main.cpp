// tavrolin-fixture: writes a synthetic league player file for tests and the demo.
//   tavrolin-fixture FILE [--players N] [--seed S] [--partial BYTES]

#include <cstdlib>
#include <iostream>
#include <string>

#include "fixtures.h"

namespace {

int usage() {
  std::cerr << "usage: tavrolin-fixture FILE [--players N] [--seed S] [--partial BYTES]\n"
               "  Writes N synthetic player records (default 120): every position and roster status,\n"
               "  some players not rankable, some ratings and position bytes out of range; with\n"
               "  --partial, BYTES (1..159) bytes of a further, incomplete record follow.\n";
  return 2;
}

// Reads the whole text as a base-10 number; an empty text, trailing characters or a value above
// max all fail.
bool number(const char* text, unsigned long max, unsigned long& out) {
  char* end = nullptr;
  out = std::strtoul(text, &end, 10);
  return end && *end == '\0' && end != text && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  // The file must come first; a first argument starting with '-' is taken as a misplaced option.
  if (argc < 2 || argv[1][0] == '-') return usage();
  const std::string file = argv[1];
  unsigned long players = 120, seed = 1, partial = 0;
  // Options come as name and value pairs, and a repeated option overwrites the earlier value.
  for (int i = 2; i < argc; i += 2) {
    const std::string opt = argv[i];
    if (i + 1 >= argc) return usage();
    // An unknown option gives a null target, which leads to the usage message.
    unsigned long* target = opt == "--players" ? &players : opt == "--seed" ? &seed : opt == "--partial" ? &partial : nullptr;
    // Capping --partial at one byte below kRecordSize keeps the trailing record incomplete; --seed
    // takes any 32-bit value.
    const unsigned long max = opt == "--partial" ? tav::kRecordSize - 1 : opt == "--players" ? 32767 : 0xFFFFFFFFul;
    if (!target || !number(argv[i + 1], max, *target)) return usage();
  }
  try {
    auto league = tav::fixtures::sampleLeague(static_cast<std::uint32_t>(players), static_cast<std::uint32_t>(seed));
    std::vector<std::uint8_t> trailing;
    if (partial > 0) {
      // Built like one more record after the last, then cut below to its first partial bytes:
      // --players 120 --partial 40 gives 120 whole records and 40 further bytes.
      const auto extra = tav::fixtures::makeRecord(static_cast<std::uint16_t>(players), 0, "PARTIAL", "RECORD");
      trailing.assign(extra.bytes().begin(), extra.bytes().begin() + static_cast<std::ptrdiff_t>(partial));
    }
    tav::fixtures::writeFile(file, tav::fixtures::leagueBytes(league, trailing));
  } catch (const std::exception& e) {
    std::cerr << "tavrolin-fixture: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
