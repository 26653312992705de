#pragma once
// The grey look of every dialog box and message box.

namespace tav::ui {

// Grey dialog boxes and message boxes with black text and white entry fields, the same
// under every desktop theme: message boxes, file and print dialogs and our own dialogs all
// inherit QDialog. The main window keeps the system's colours.
void applyDialogColours();

}  // namespace tav::ui
