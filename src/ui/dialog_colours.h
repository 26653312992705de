#pragma once
// The grey look of every dialog box and message box.

namespace tav::ui {

// Grey dialog boxes and message boxes with black text and white entry fields, the same
// under every light desktop theme: message boxes, file and print dialogs and our own dialogs
// all inherit QDialog. Under a dark theme they keep its colours, as the main window always does.
void applyDialogColours();

}  // namespace tav::ui
