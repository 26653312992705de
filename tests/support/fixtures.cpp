/*
 * Test helpers that read a whole file into bytes and list the rating bytes that differ between two
 * league images. TempDir makes a unique folder under the system temporary directory and deletes it
 * with everything inside. StateHome owns a TempDir, points XDG_STATE_HOME at it while it lives,
 * and then restores or unsets the variable.
 */
#include "fixtures.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tav::fixtures {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<RatingChange> ratingsChanged(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
  std::vector<RatingChange> changes;
  // Only whole records of before are compared, so a trailing partial record is skipped; after must
  // hold at least as many bytes.
  for (std::uint32_t r = 0; (r + 1) * kRecordSize <= before.size(); ++r)
    for (std::uint8_t s = 0; s < kRatingCount; ++s) {
      const std::size_t at = r * kRecordSize + kRatingOffset + s;
      if (before[at] != after[at]) changes.push_back({r, s, before[at], after[at]});
    }
  return changes;
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "tavrolin-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so templ ends up holding the created path.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary directory");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(path_, ec);
}

StateHome::StateHome() {
  // The old value is kept only if one was set, so the destructor knows whether to restore it or
  // unset it.
  if (const char* old = std::getenv("XDG_STATE_HOME")) previous_ = old;
  ::setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
}

StateHome::~StateHome() {
  if (previous_)
    ::setenv("XDG_STATE_HOME", previous_->c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

}  // namespace tav::fixtures
