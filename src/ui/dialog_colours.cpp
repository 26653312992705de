#include "ui/dialog_colours.h"

#include <QApplication>
#include <QPalette>

namespace tav::ui {

void applyDialogColours() {
  QPalette grey = QApplication::palette();
  const QColor background(192, 192, 192);
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    for (auto role : {QPalette::Window, QPalette::Button}) grey.setColor(group, role, background);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) grey.setColor(group, role, Qt::black);
  }
  grey.setColor(QPalette::Disabled, QPalette::Window, background);
  grey.setColor(QPalette::Disabled, QPalette::Button, background);
  // Greyed text, but dark enough to read: the ranked names in the Player Ratings list are
  // disabled edits, and the style's pale grey all but vanishes there.
  const QColor greyedText(96, 96, 96);
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    grey.setColor(QPalette::Disabled, role, greyedText);
  // Every dialog class inherits QDialog: message boxes, file and print dialogs included.
  QApplication::setPalette(grey, "QDialog");
}

}  // namespace tav::ui
