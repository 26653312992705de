#pragma once
// Drop-down lists named for screen readers by their labels. On Linux Qt gives a drop-down
// list its current item as its name ("CENTER"), which leaves a screen-reader user without
// the label that says what is being chosen ("Position").

class QComboBox;
class QString;

namespace tav::ui {

// `box` (a list without typing) is announced as `label`, its current item as its value.
void nameDropDown(QComboBox* box, const QString& label);

}  // namespace tav::ui
