#pragma once
// Commands that the open league refuses, each in one message: every command on the league
// while none is open, and, while it could be opened for reading only, every command that
// would write it, which then writes nothing.

#include "playerfile/player_file.h"
#include "playerfile/tavrolin_doc.h"

class QWidget;

namespace tav::ui {

// False, once the user has been told, when no league is open.
bool requireLeague(QWidget* owner, const CTavrolinDoc& doc);

// True, once the user has been told, when `file` is open read-only.
bool refuseReadOnly(QWidget* owner, const PlayerFile& file);

}  // namespace tav::ui
