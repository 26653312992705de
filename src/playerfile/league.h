#pragma once
// A whole league player file read into memory, for looking at it without editing.

#include <cstdint>
#include <string>
#include <vector>

#include "playerfile/player_record.h"

namespace tav {

struct League {
  std::vector<PlayerRecord> records;
  std::vector<std::uint8_t> trailing;  // a partial record after the last whole one
  std::uintmax_t size = 0;
};

// Reads a player file without opening it for writing, so that its modification time stays.
// Anything but a regular file is refused, since a device or a pipe could be read without end.
// Throws FileError saying why the file cannot be read.
League readLeague(const std::string& path);

}  // namespace tav
