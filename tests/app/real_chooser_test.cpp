// The real file chooser behind the seam, driven from inside its own modal loop: the
// entry as given, the initial wildcard name, the default suffix, no demand that the file
// exist, and a typed wildcard name that lists files instead of choosing one.

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/prompter.h"
#include "fixtures.h"

using namespace tav;

namespace {

// Runs `drive` on the chooser once it is up; a chooser still open after a few seconds
// is cancelled so that a failure never hangs the run.
std::optional<QString> chooseWith(const ui::OpenFileRequest& request, std::function<void(QFileDialog&)> drive) {
  QTimer::singleShot(0, [drive] {
    QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
    drive(*qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
  });
  QTimer::singleShot(5000, [] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  return ui::prompter().openFile(nullptr, request);
}

QStringList listed(QFileDialog& d) {
  auto* model = d.findChild<QFileSystemModel*>();
  QStringList names;
  QDir dir(d.directory());
  for (const auto& name : dir.entryList(QDir::Files))
    if (model->nameFilters().isEmpty() || QDir::match(model->nameFilters(), name)) names << name;
  names.sort(Qt::CaseInsensitive);
  return names;
}

void typeName(QFileDialog& d, const QString& name) {
  auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  edit->setText(name);
  QTest::keyClick(edit, Qt::Key_Return);
}

ui::OpenFileRequest playerRequest() {
  ui::OpenFileRequest r;
  r.initialName = QStringLiteral("player*.lge");
  r.filterName = QStringLiteral("player files (*.lge) ");
  r.filterPattern = QStringLiteral(" *.lge ");
  r.defaultSuffix = QStringLiteral("lea");
  return r;
}

}  // namespace

class RealChooserTest : public QObject {
  Q_OBJECT
  fixtures::TempDir dir;

 private slots:
  void initTestCase() {
    for (auto n : {"player01.lge", "PLAYER02.LGE", "team01.lge", "DEFPLYRS.LGE", "newleague.lea"})
      fixtures::writeFile(dir / n, {1, 2, 3});
    QDir::setCurrent(QString::fromStdString(dir.path().string()));
  }

  void showsTheEntryAndListsTheInitialName() {
    QString entry, name;
    QStringList files;
    const auto chosen = chooseWith(playerRequest(), [&](QFileDialog& d) {
      entry = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
      name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      files = listed(d);
      d.reject();
    });
    QVERIFY(!chosen);
    QCOMPARE(entry, QStringLiteral("player files (*.lge) "));
    QCOMPARE(name, QStringLiteral("player*.lge"));
    QCOMPARE(files, (QStringList{"player01.lge", "PLAYER02.LGE"}));
  }

  void typedNamesGetTheSuffixAndNeedNotExist() {
    struct Case { const char* typed; const char* want; };
    for (auto c : {Case{"newleague", "newleague.lea"}, Case{"nothere", "nothere.lea"}, Case{"team01.lge", "team01.lge"}}) {
      const auto chosen = chooseWith(playerRequest(), [&](QFileDialog& d) { typeName(d, QString::fromLatin1(c.typed)); });
      QVERIFY2(chosen, c.typed);
      QCOMPARE(QFileInfo(*chosen).fileName(), QString::fromLatin1(c.want));
      QCOMPARE(QFileInfo(*chosen).absolutePath(), QString::fromStdString(dir.path().string()));
    }
  }

  void aTypedWildcardListsInsteadOfChoosing() {
    bool stillOpen = false;
    QStringList files;
    const auto chosen = chooseWith(playerRequest(), [&](QFileDialog& d) {
      typeName(d, QStringLiteral("*.lea"));
      stillOpen = d.isVisible();
      files = listed(d);
      typeName(d, QStringLiteral("player01.lge"));
    });
    QVERIFY(stillOpen);
    QCOMPARE(files, QStringList{"newleague.lea"});
    QVERIFY(chosen);
    QCOMPARE(QFileInfo(*chosen).fileName(), QStringLiteral("player01.lge"));
  }
};

QTEST_MAIN(RealChooserTest)
#include "real_chooser_test.moc"
