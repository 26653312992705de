#pragma once
// The league player file as the commands see it: the File/Open rules for writing, and the
// names by which a user picks positions and ratings.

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

// A position by its name, its check-box label or its code, in any case.
int resolvePosition(std::string_view text, const std::string& option);
// A rating by slot number 0..19, or by a name of the Rating list: the sixteen common
// names and, when the group is known, the names of the slots 16.. that it uses.
int resolveRating(std::string_view text, std::optional<PositionGroup> group, const std::string& option);

std::optional<PositionGroup> groupOf(const PlayerRecord& record);
std::string positionName(const PlayerRecord& record);  // empty for a position byte outside 0..16
// The name of slot 0..19 for this record: the group's name where the group uses the slot,
// otherwise the column name of the export ("SLOT16".."SLOT19").
std::string slotName(const PlayerRecord& record, int slot);
std::string exportSlotName(int slot);  // "POS_RATING".."FIGHT_BLOCK", "SLOT16".."SLOT19"

std::string name1Utf8(const PlayerRecord& record);
std::string name2Utf8(const PlayerRecord& record);

}  // namespace tav::cli
