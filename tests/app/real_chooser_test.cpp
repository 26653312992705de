// The real file chooser behind the seam, driven from inside its own modal loop: the
// entry as given, the initial wildcard name, the default suffix, no demand that the file
// exist, a typed wildcard name that lists files instead of choosing one, "*.*" for every
// file, no way to change the file system, and no settings file of its own left behind.

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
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
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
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

// The framework's open of any document, as Ctrl+O asks for it.
ui::OpenFileRequest anyFileRequest() {
  ui::OpenFileRequest r;
  r.title = QStringLiteral("File Open");
  r.filterName = QStringLiteral("All Files (*.*)");
  r.filterPattern = QStringLiteral("*.*");
  r.mustExist = true;
  return r;
}

// Every file and folder under `root`, as paths relative to it.
QStringList filesUnder(const std::filesystem::path& root) {
  QStringList found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    found << QString::fromStdString(std::filesystem::relative(e.path(), root).string());
  return found;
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
  std::filesystem::path configHome;

 public:
  explicit RealChooserTest(std::filesystem::path config) : configHome(std::move(config)) {}

 private slots:
  void initTestCase() {
    for (auto n : {"player01.lge", "PLAYER02.LGE", "team01.lge", "DEFPLYRS.LGE", "newleague.lea", "README"})
      fixtures::writeFile(dir / n, {1, 2, 3});
    std::filesystem::create_directory(dir / "leagues");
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

  void allFilesListsNamesWithoutAPointToo() {
    QStringList files;
    QString entry;
    chooseWith(anyFileRequest(), [&](QFileDialog& d) {
      entry = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
      files = listed(d);
      d.reject();
    });
    QCOMPARE(entry, QStringLiteral("All Files (*.*)"));
    QCOMPARE(files, (QStringList{"DEFPLYRS.LGE", "newleague.lea", "player01.lge", "PLAYER02.LGE", "README", "team01.lge"}));
  }

  // Neither chooser deletes, renames or creates anything: not from the context menu, not
  // with the Delete key, not by editing a name in the list, not with the New Folder button.
  void choosersCannotChangeTheFileSystem() {
    for (const auto& request : {playerRequest(), anyFileRequest()}) {
      const QString target = QString::fromStdString((dir / "player01.lge").string());
      QStringList unavailable;
      chooseWith(request, [&](QFileDialog& d) {
        auto* model = d.findChild<QFileSystemModel*>();
        auto* view = d.findChild<QListView*>(QStringLiteral("listView"));
        const QModelIndex file = model->index(target);
        QTRY_VERIFY(file.isValid());
        // The file's context menu, as a right click opens it.
        view->selectionModel()->setCurrentIndex(file, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QStringList offered;
        QTimer menuUp;
        QObject::connect(&menuUp, &QTimer::timeout, [&] {
          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          if (!menu) return;
          for (QAction* a : menu->actions())
            if (a->isVisible() && a->isEnabled()) offered << a->objectName();
          menu->close();
        });
        menuUp.start(20);
        const QPoint at = view->visualRect(file).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &click);
        menuUp.stop();
        for (auto name : {"qt_delete_action", "qt_rename_action", "qt_new_folder_action"})
          if (!offered.contains(QString::fromLatin1(name))) unavailable << QString::fromLatin1(name);
        auto* newFolder = d.findChild<QToolButton*>(QStringLiteral("newFolderButton"));
        if (!newFolder || !newFolder->isVisible() || !newFolder->isEnabled()) unavailable << QStringLiteral("button");
        const QModelIndex folder = model->index(QString::fromStdString((dir / "leagues").string()));
        if (!(model->flags(file) & Qt::ItemIsEditable) && !(model->flags(folder) & Qt::ItemIsDropEnabled))
          unavailable << QStringLiteral("edit and drop");
        if (!model->setData(file, QStringLiteral("renamed.lge"))) unavailable << QStringLiteral("rename");

        // Whatever the chooser might ask before deleting is answered Yes.
        QTimer yes;
        QObject::connect(&yes, &QTimer::timeout, [] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(QMessageBox::Yes);
        });
        yes.start(20);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
        d.reject();
      });
      QCOMPARE(unavailable.join(u' '), QStringLiteral("qt_delete_action qt_rename_action qt_new_folder_action "
                                                      "button edit and drop rename"));
      QVERIFY(std::filesystem::exists(dir / "player01.lge"));
      QVERIFY(!std::filesystem::exists(dir / "renamed.lge"));
      QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 7);
    }
  }

  // The chooser keeps no history of its own: the program's ini file is its only one.
  void leavesNoSettingsFileBehind() {
    chooseWith(playerRequest(), [&](QFileDialog& d) { typeName(d, QStringLiteral("player01.lge")); });
    chooseWith(anyFileRequest(), [&](QFileDialog& d) { d.reject(); });
    QCOMPARE(filesUnder(configHome).join(u' '), QString());
  }
};

int main(int argc, char** argv) {
  // Where settings go is fixed when the application starts.
  fixtures::TempDir config;
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
  QApplication app(argc, argv);
  RealChooserTest test(config.path());
  return QTest::qExec(&test, argc, argv);
}
#include "real_chooser_test.moc"
