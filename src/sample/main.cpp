// tavrolin-sample-league: writes a made-up league player file to try Tavrolin on.

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>

#include "sample/sample_league.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Writes a made-up league player file: N player records of every position and roster status,\n"
      "some players not rankable, some ratings and position bytes out of range. The same seed\n"
      "gives the same league.",
      "tavrolin-sample-league"};
  std::string file;
  unsigned players = 120;
  std::uint32_t seed = 1;
  unsigned partial = 0;
  bool force = false;
  app.add_option("FILE", file, "The player file to write")->required();
  app.add_option("--players", players, "Number of player records, 0..32767")
      ->check(CLI::Range(0, 32767))
      ->capture_default_str();
  app.add_option("--seed", seed, "Seed of the made-up names and ratings")->capture_default_str();
  app.add_option("--partial", partial, "Bytes (1..159) of a further, incomplete record after the last")
      ->check(CLI::Range(0, static_cast<int>(tav::kRecordSize) - 1));
  app.add_flag("--force", force, "Replace FILE when it exists");
  app.set_version_flag("--version", "tavrolin-sample-league " TAVROLIN_VERSION);
  app.footer("Exit status: 0 written, 1 FILE exists (without --force) or cannot be written, 2 bad usage.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? 0 : 2;
  }

  // A league file is precious: nothing is overwritten unless asked for.
  std::error_code ec;
  const auto type = std::filesystem::symlink_status(file, ec).type();
  if (!force && type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) {
    std::cerr << "tavrolin-sample-league: " << file << " exists (--force replaces it)\n";
    return 1;
  }
  try {
    auto league = tav::sample::sampleLeague(players, seed);
    std::vector<std::uint8_t> trailing;
    if (partial > 0) {
      const auto extra = tav::sample::makeRecord(static_cast<std::uint16_t>(players), 0, "PARTIAL", "RECORD");
      trailing.assign(extra.bytes().begin(), extra.bytes().begin() + static_cast<std::ptrdiff_t>(partial));
    }
    tav::sample::writeFile(file, tav::sample::leagueBytes(league, trailing));
  } catch (const std::exception& e) {
    std::cerr << "tavrolin-sample-league: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
