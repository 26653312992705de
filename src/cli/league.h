#pragma once
// The league player file as the commands see it: the File/Open rules for writing, and what
// a record says in output.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playerfile/league.h"
#include "playerfile/player_file.h"
#include "playerfile/player_record.h"

namespace tav::cli {

// The File/Open rules for a file about to be written, applied to the name given and to the
// file it finally leads to: a team file is refused and the league's default file only with --yes.
void checkMayWrite(const std::string& path, bool yes);
// Opens an existing player file through the file layer for editing in place (or, for a dry
// run of an edit, for reading only).
void openForWriting(PlayerFile& file, const std::string& path, PlayerFile::Access access = PlayerFile::Access::ReadWrite);

// The record's position code, none for a position byte outside 0..16.
std::optional<int> positionOf(const PlayerRecord& record);
std::string positionName(const PlayerRecord& record);  // empty for a position byte outside 0..16
// How output names slot 0..19 of this record (see names.h).
std::string ratingNameOf(const PlayerRecord& record, int slot);

std::string name1Utf8(const PlayerRecord& record);
std::string name2Utf8(const PlayerRecord& record);

}  // namespace tav::cli
