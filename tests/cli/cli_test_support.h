#pragma once
// Shared by the tests of tavrolin-cli: league files in a temporary directory, and checks
// that a run left a file exactly as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_harness.h"
#include "fixtures.h"

namespace tav::test {

class CliFileTest : public ::testing::Test {
 protected:
  // Writes the league and dates it in the past, so that any write shows in its mtime.
  std::string league(const std::string& name, const std::vector<PlayerRecord>& records,
                     const std::vector<std::uint8_t>& trailing = {}) {
    const auto p = dir / name;
    fixtures::writeFile(p, fixtures::leagueBytes(records, trailing));
    std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    return p.string();
  }
  std::string text(const std::string& name, const std::string& content) {
    const auto p = dir / name;
    fixtures::writeFile(p, std::vector<std::uint8_t>(content.begin(), content.end()));
    return p.string();
  }
  void expectUntouched(const std::string& path, const std::vector<std::uint8_t>& bytes,
                       std::filesystem::file_time_type when) {
    EXPECT_EQ(fixtures::readFile(path), bytes) << path;
    EXPECT_EQ(mtime(path), when) << path;
  }

  fixtures::TempDir dir;
  fixtures::StateHome state;  // the change histories of the leagues written
};

// The error convention: nothing on standard output and one line on standard error.
inline void expectOneErrorLine(const CliResult& r) {
  EXPECT_EQ(r.err.rfind("tavrolin-cli: ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace tav::test
