/*
 * Declares the command line of tavrolin-sample-league on a CLI11 app, binding each option to a
 * field of SampleOptions so that parsing fills that struct in place.
 */
#include "sample/sample_options.h"

#include <CLI/CLI.hpp>

#include "playerfile/player_record.h"

namespace tav::sample {

void declareSampleOptions(CLI::App& app, SampleOptions& options) {
  app.description(
      "Writes a made-up league player file: N player records of every position and roster status,\n"
      "some players not rankable, some ratings and position bytes out of range. The same seed\n"
      "gives the same league.");
  app.add_option("FILE", options.file, "The player file to write")->required();
  // At most 32767 records, so every index still fits the record's signed 16-bit number.
  app.add_option("--players", options.players, "Number of player records, 0..32767")
      ->check(CLI::Range(0, 32767))
      ->capture_default_str();
  app.add_option("--seed", options.seed, "Seed of the made-up names and ratings")->capture_default_str();
  // The range stops one byte short of a whole record; 0, the default, adds no partial record at
  // all.
  app.add_option("--partial", options.partial, "Bytes (1..159) of a further, incomplete record after the last")
      ->check(CLI::Range(0, static_cast<int>(kRecordSize) - 1));
  app.add_flag("--force", options.force, "Replace FILE when it exists");
  app.set_version_flag("--version", "tavrolin-sample-league " TAVROLIN_VERSION);
  app.footer("Exit status: 0 written, 1 FILE exists (without --force) or cannot be written, 2 bad usage.");
}

}  // namespace tav::sample
