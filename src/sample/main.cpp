// tavrolin-sample-league: writes a made-up league player file to try Tavrolin on.

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "sample/sample_league.h"
#include "sample/sample_options.h"

int main(int argc, char** argv) {
  CLI::App app{"", "tavrolin-sample-league"};
  tav::sample::SampleOptions options;
  tav::sample::declareSampleOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, version or error text and returns 0 for --help and --version, so
    // those end with 0 and every real usage error with 2, as the footer states.
    const int rc = app.exit(e);
    return rc == 0 ? 0 : 2;
  }

  // A league file is precious: nothing is overwritten unless asked for.
  std::error_code ec;
  // symlink_status does not follow a link, so a link, even one whose target is gone, counts as
  // existing and is kept unless --force is given.
  const auto type = std::filesystem::symlink_status(options.file, ec).type();
  if (!options.force && type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) {
    std::cerr << "tavrolin-sample-league: " << options.file << " exists (--force replaces it)\n";
    return 1;
  }
  try {
    auto league = tav::sample::sampleLeague(options.players, options.seed);
    std::vector<std::uint8_t> trailing;
    if (options.partial > 0) {
      // The trailing bytes are the head of one more record, numbered after the last full one;
      // --partial 10 appends its first 10 bytes.
      const auto extra = tav::sample::makeRecord(static_cast<std::uint16_t>(options.players), 0, "PARTIAL", "RECORD");
      trailing.assign(extra.bytes().begin(), extra.bytes().begin() + static_cast<std::ptrdiff_t>(options.partial));
    }
    tav::sample::writeFile(options.file, tav::sample::leagueBytes(league, trailing));
  } catch (const std::exception& e) {
    std::cerr << "tavrolin-sample-league: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
