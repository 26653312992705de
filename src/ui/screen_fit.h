#pragma once
// A dialog that lays itself out opens no larger than the screen's free area, also under a
// large scale factor or font: its stretching parts (a chart, a list) take what is left.

#include <QScreen>
#include <QWidget>

namespace tav::ui {

// Sizes `dialog` to its preferred size, or to `wanted` where that is larger, within nine
// tenths of its screen's free area so that its frame fits as well.
inline void fitToScreen(QWidget* dialog, QSize wanted = {}) {
  QSize size = dialog->sizeHint().expandedTo(wanted);
  if (const QScreen* screen = dialog->screen()) size = size.boundedTo(screen->availableGeometry().size() * 0.9);
  dialog->resize(size.expandedTo(dialog->minimumSizeHint()));
}

}  // namespace tav::ui
