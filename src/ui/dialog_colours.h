#pragma once
// The grey look of every dialog box and message box.

namespace tav::ui {

// Grey dialog boxes and message boxes with black text; the main window keeps the
// system's colours.
void applyDialogColours();

}  // namespace tav::ui
