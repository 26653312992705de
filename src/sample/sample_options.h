#pragma once
// The command line of tavrolin-sample-league, declared in one place for the program that
// parses it and for the generator of its shell completions.

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace tav::sample {

struct SampleOptions {
  std::string file;
  unsigned players = 120;
  std::uint32_t seed = 1;
  unsigned partial = 0;
  bool force = false;
};

// FILE, --players, --seed, --partial, --force and --version, filling `options` when parsed.
void declareSampleOptions(CLI::App& app, SampleOptions& options);

}  // namespace tav::sample
