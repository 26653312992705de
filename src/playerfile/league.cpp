#include "playerfile/league.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "playerfile/player_file.h"

namespace tav {

League readLeague(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw FileError(path + ": is a directory, not a player file");
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
    throw FileError(path + ": is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int err = errno;
    if (err == ENOENT) throw FileError(path + ": no such file");
    throw FileError(path + ": cannot open: " + std::strerror(err));
  }
  League league;
  PlayerRecord::Bytes bytes{};
  while (in.read(reinterpret_cast<char*>(bytes.data()), kRecordSize)) league.records.emplace_back(bytes);
  league.trailing.assign(bytes.begin(), bytes.begin() + in.gcount());
  if (in.bad()) throw FileError(path + ": cannot read: " + std::strerror(errno));
  league.size = league.records.size() * kRecordSize + league.trailing.size();
  return league;
}

}  // namespace tav
