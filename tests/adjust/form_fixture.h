#pragma once
// The adjustment form over a document, driven through its real widgets, for the form's tests
// and its preview's.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "adjust/tavrolin_view.h"
#include "fixtures.h"
#include "pass_cases.h"
#include "scripted_prompter.h"

namespace tav::test {

// A form over a document, shown and active, with a league file (when given) open in it.
struct Form {
  explicit Form(const Bytes* league = nullptr) {
    if (league) {
      fixtures::writeFile(path, *league);
      doc.OpenPlayerFile(path.string());
    }
    view = std::make_unique<CTavrolinView>(doc);
    view->resize(view->GetFormSize());
    view->show();
    QApplication::setActiveWindow(view.get());
    view->OnInitialUpdate();
  }

  QLineEdit* field(int id) const { return view->findChild<QLineEdit*>(QString::number(id)); }
  QCheckBox* box(int id) const { return view->findChild<QCheckBox*>(QString::number(id)); }
  QPushButton* button() const { return view->findChild<QPushButton*>(QStringLiteral("1001")); }

  void type(int id, const QString& text) const {
    QLineEdit* f = field(id);
    QTest::mouseClick(f, Qt::LeftButton);
    f->selectAll();
    QTest::keyClicks(f, text);
  }
  void tick(int id) const { QTest::mouseClick(box(id), Qt::LeftButton, {}, QPoint(6, box(id)->height() / 2)); }
  void makeChanges() const { QTest::mouseClick(button(), Qt::LeftButton); }
  Bytes file() const { return fixtures::readFile(path); }

  fixtures::StateHome state;  // the histories of the changes made
  fixtures::TempDir dir;
  std::filesystem::path path = dir / "player01.lge";
  CTavrolinDoc doc;
  std::unique_ptr<CTavrolinView> view;
};

// Answers "Players edited" by reading its count and pressing OK.
inline void answerPlayersEdited(ScriptedPrompter& p, QString& shown) {
  p.onDialog = [&shown](QDialog& d) {
    shown = d.findChild<QLineEdit*>(QStringLiteral("1000"))->text();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    return d.result();
  };
}

}  // namespace tav::test
