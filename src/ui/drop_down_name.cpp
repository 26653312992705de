/*
 * Gives chosen drop-down lists an accessible name of their own while keeping the combo-box
 * behaviour screen readers expect: nameDropDown marks a box with a property and installs, once, a
 * factory that builds a LabelledDropDown for marked boxes only.
 */
#include "ui/drop_down_name.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace tav::ui {
namespace {

const char* const kNamedByLabel = "tavrolinNamedByLabel";

// Qt's own interface for a drop-down list, but for its name: the list of items is its one
// child, its value is the current item, and it opens and closes as the list does.
class LabelledDropDown final : public QAccessibleWidget {
 public:
  explicit LabelledDropDown(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == box()->view() ? 0 : -1;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? box()->currentText() : QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    // The box reads as expanded exactly while its popup list is visible.
    s.expanded = box()->view()->isVisible();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    // Both the show-menu and the press actions toggle the popup, so a second call closes the list
    // that the first one opened.
    if (name != showMenuAction() && name != pressAction()) return QAccessibleWidget::doAction(name);
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* labelledDropDowns(const QString&, QObject* object) {
  auto* box = qobject_cast<QComboBox*>(object);
  // Returning nullptr for unmarked boxes leaves them to the interfaces Qt would otherwise build.
  return box && box->property(kNamedByLabel).toBool() ? new LabelledDropDown(box) : nullptr;
}

}  // namespace

void nameDropDown(QComboBox* box, const QString& label) {
  // The static initialiser runs once per program, so the factory is installed only once however
  // many boxes get named.
  static const bool installed = (QAccessible::installFactory(labelledDropDowns), true);
  Q_UNUSED(installed);
  box->setProperty(kNamedByLabel, true);
  box->setAccessibleName(label);
  box->view()->setAccessibleName(label);
}

}  // namespace tav::ui
