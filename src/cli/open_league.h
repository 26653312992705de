#pragma once
// Opening the league for a command that writes it: the File/Open rules first, then the file
// through the file layer, with a message that says why it cannot be opened.

#include <string>

#include "playerfile/league.h"
#include "playerfile/player_file.h"

namespace tav::cli {

// The File/Open rules for a file about to be written, applied to the name given and to the
// file it finally leads to: a team file is refused and the league's default file only with --yes.
void checkMayWrite(const std::string& path, bool yes);
// Opens an existing player file through the file layer for editing in place (or, for a dry
// run of an edit, for reading only).
void openForWriting(PlayerFile& file, const std::string& path, PlayerFile::Access access = PlayerFile::Access::ReadWrite);

}  // namespace tav::cli
