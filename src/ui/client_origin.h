#pragma once
// Dialog templates place a dialog relative to the top left corner of its owner's client area.

#include <QMainWindow>
#include <QPoint>
#include <QWidget>

namespace tav::ui {

// That corner on the screen; on a main window it lies below the menu bar.
inline QPoint clientOrigin(QWidget* owner) {
  QPoint origin(0, 0);
  if (auto* main = qobject_cast<QMainWindow*>(owner); main && main->menuWidget() && main->menuWidget()->isVisible())
    origin.setY(main->menuWidget()->geometry().bottom() + 1);
  return owner->mapToGlobal(origin);
}

}  // namespace tav::ui
