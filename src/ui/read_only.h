#pragma once
// A league that could be opened for reading only is never written: a command that would
// write it says so, in one message, and writes nothing.

#include "playerfile/player_file.h"

class QWidget;

namespace tav::ui {

// True, once the user has been told, when `file` is open read-only.
bool refuseReadOnly(QWidget* owner, const PlayerFile& file);

}  // namespace tav::ui
