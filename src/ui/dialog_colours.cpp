#include "ui/dialog_colours.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <utility>

namespace tav::ui {
namespace {

// Every role is set, whatever the desktop theme gives: a theme's near-black entry
// fields under the dialogs' black text would be unreadable, so the whole classic look is
// taken, not a part of it.
QPalette classicPalette() {
  const QColor grey(192, 192, 192), white(Qt::white), black(Qt::black);
  const std::pair<QPalette::ColorRole, QColor> classic[] = {
      {QPalette::Window, grey},
      {QPalette::WindowText, black},
      {QPalette::Base, white},
      {QPalette::AlternateBase, white},
      {QPalette::Text, black},
      {QPalette::PlaceholderText, QColor(96, 96, 96)},
      {QPalette::Button, grey},
      {QPalette::ButtonText, black},
      {QPalette::BrightText, white},
      {QPalette::Light, white},
      {QPalette::Midlight, QColor(223, 223, 223)},
      {QPalette::Mid, QColor(160, 160, 160)},
      {QPalette::Dark, QColor(128, 128, 128)},
      {QPalette::Shadow, black},
      {QPalette::Highlight, QColor(0, 0, 128)},
      {QPalette::HighlightedText, white},
      {QPalette::Link, QColor(0, 0, 255)},
      {QPalette::LinkVisited, QColor(128, 0, 128)},
      {QPalette::ToolTipBase, QColor(255, 255, 225)},
      {QPalette::ToolTipText, black},
  };
  QPalette palette;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (const auto& [role, colour] : classic) palette.setColor(group, role, colour);
  // Greyed text, but dark enough to read: the ranked names in the Player Ratings list are
  // disabled edits, and the style's pale grey all but vanishes there.
  const QColor greyedText(96, 96, 96);
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    palette.setColor(QPalette::Disabled, role, greyedText);
  return palette;
}

// A desktop with light text on dark windows: its dialogs keep its colours, since a grey box
// would glare among the dark windows around it.
bool isDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

// The dark theme's colours, but greyed text halfway to the normal text: the ranked names of
// Player Ratings are greyed, and a dark theme's greyed text all but vanishes on its fields.
QPalette darkDialogPalette(QPalette palette) {
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    const QColor on = palette.color(QPalette::Active, role), off = palette.color(QPalette::Disabled, role);
    palette.setColor(QPalette::Disabled, role,
                     QColor((on.red() + off.red()) / 2, (on.green() + off.green()) / 2, (on.blue() + off.blue()) / 2));
  }
  return palette;
}

// Gives every dialog, and every control in a dialog, the palette as its own when it is first
// polished: the classic one, or under a dark desktop its own with readable greyed text. The
// dialog's palette alone would not do: a control to which the theme gives colours of its
// kind (entry fields, buttons) takes them over its dialog's unless it existed when the
// dialog got its palette, and the file chooser makes its buttons anew later on. A control
// that has a palette of its own keeps it.
class DialogLook final : public QObject {
 public:
  explicit DialogLook(QObject* app) : QObject(app), m_palette(classicPalette()) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Polish || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (qobject_cast<QDialog*>(widget) ||
        (!widget->isWindow() && !widget->testAttribute(Qt::WA_SetPalette) && qobject_cast<QDialog*>(widget->window())))
      widget->setPalette(isDark(QApplication::palette()) ? darkDialogPalette(QApplication::palette(widget)) : m_palette);
    return false;
  }

 private:
  QPalette m_palette;
};

}  // namespace

void applyDialogColours() {
  static QPointer<DialogLook> look;
  if (look) return;
  look = new DialogLook(qApp);
  qApp->installEventFilter(look);
}

}  // namespace tav::ui
