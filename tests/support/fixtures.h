#pragma once
// League player files for tests and benchmarks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "playerfile/player_record.h"
#include "playerfile/rating_change.h"
#include "sample/sample_league.h"

namespace tav::fixtures {

// The sample leagues' records and files, under the names the tests use.
using sample::leagueBytes;
using sample::makeRecord;
using sample::sampleLeague;
using sample::setByte;
using sample::setName1Raw;
using sample::setName2Raw;
using sample::setNumber;
using sample::setPosition;
using sample::setRankable;
using sample::setRatingRaw;
using sample::setStatus;
using sample::writeFile;

std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

// The ratings that differ between two copies of a league, in file order.
std::vector<RatingChange> ratingsChanged(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after);

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// XDG_STATE_HOME pointed at a fresh folder for the object's lifetime, so that the change
// histories a test makes are its own and gone with it; put back as it was afterwards.
class StateHome {
 public:
  StateHome();
  ~StateHome();
  StateHome(const StateHome&) = delete;
  StateHome& operator=(const StateHome&) = delete;
  const std::filesystem::path& path() const { return dir_.path(); }
  // Where the histories are kept.
  std::filesystem::path historyFolder() const { return dir_ / "tavrolin"; }

 private:
  TempDir dir_;
  std::optional<std::string> previous_;
};

}  // namespace tav::fixtures
