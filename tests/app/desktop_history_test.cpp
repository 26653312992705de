// The desktop program keeps the change history without showing anything new: "Make
// Changes" and a typed rating are on record and tavrolin-cli undoes them to the byte; when
// the history cannot be kept, the change is made as always and the status bar says so once.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTest>

#include "adjust/tavrolin_view.h"
#include "history/history.h"
#include "rankings/rankings_command.h"
#include "rankings/rankings_dlg.h"
#include "scripted_prompter.h"
#include "shell_fixture.h"

using namespace tav;
using tav::test::Shell;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A league of 60 players open in a started Tavrolin, and the answers to its dialogs:
// "Players edited" is closed with OK, Player Ratings sorts and types `typed` into row 0.
struct Desktop {
  Desktop() {
    fixtures::writeFile(path, original);
    shell.doc().OpenPlayerFile(path.string());
    prompter.onDialog = [this](QDialog& d) {
      if (auto* ratings = qobject_cast<CRankingsDlg*>(&d)) {
        QTest::mouseClick(ratings->findChild<QPushButton*>(QStringLiteral("1011")), Qt::LeftButton);
        QLineEdit* row = ratings->findChild<QLineEdit*>(QStringLiteral("1075"));
        QTest::mouseClick(row, Qt::LeftButton);
        row->selectAll();
        QTest::keyClicks(row, typed);
        QTest::keyClick(row, Qt::Key_Tab);
        ratings->reject();
      } else {
        d.accept();
      }
      return d.result();
    };
  }

  CTavrolinView* view() const { return shell.frame()->GetView(); }
  // QB ticked, Speed +5, "Make Changes".
  void makeChanges() const {
    QCheckBox* qb = view()->findChild<QCheckBox*>(QStringLiteral("1010"));
    if (!qb->isChecked()) QTest::mouseClick(qb, Qt::LeftButton, {}, QPoint(6, qb->height() / 2));
    QLineEdit* speed = view()->findChild<QLineEdit*>(QStringLiteral("1006"));
    speed->setText(QStringLiteral("5"));
    QTest::mouseClick(view()->GetMakeChangesButton(), Qt::LeftButton);
  }
  void typeRating() const { OnPlayerRankings(shell.frame(), shell.doc()); }
  QString pane() const { return shell.frame()->GetMessagePane()->text(); }
  Bytes bytes() const { return fixtures::readFile(path); }

  Shell shell;
  std::filesystem::path path = shell.config / "player01.lge";
  Bytes original = fixtures::leagueBytes(fixtures::sampleLeague(60, 3), {9, 9});
  test::ScriptedPrompter prompter;
  QString typed = QStringLiteral("21");
};

}  // namespace

class DesktopHistoryTest : public QObject {
  Q_OBJECT
 private slots:
  void makeChangesAndATypedRatingAreRecordedAndUndoneToTheByte() {
    Desktop d;
    d.makeChanges();
    const Bytes adjusted = d.bytes();
    QVERIFY(adjusted != d.original);
    d.typeRating();
    QVERIFY(d.bytes() != adjusted);
    QCOMPARE(d.prompter.dialogs, 2);
    QVERIFY(d.prompter.messages.empty());
    QCOMPARE(d.pane(), QStringLiteral("Ready"));

    ChangeHistory history(d.path.string());
    const auto entries = history.read();
    QCOMPARE(entries.size(), std::size_t(2));
    QCOMPARE(entries[0].source, std::string(kSourceDesktop));
    QCOMPARE(entries[0].describe(), std::string("make-changes QB speed=5"));
    QCOMPARE(entries[1].describe(), std::string("typed-rating"));
    QCOMPARE(entries[1].changes.size(), std::size_t(1));
    QCOMPARE(int(entries[1].changes[0].newValue), 21);

    // tavrolin-cli undoes them.
    const QString file = QString::fromStdString(d.path.string());
    QCOMPARE(QProcess::execute(QStringLiteral(TAVROLIN_CLI_PATH), {QStringLiteral("undo"), file}), 0);
    QCOMPARE(d.bytes(), adjusted);
    QCOMPARE(QProcess::execute(QStringLiteral(TAVROLIN_CLI_PATH), {QStringLiteral("undo"), file, QStringLiteral("--change"),
                                                                  QStringLiteral("1")}),
             0);
    QCOMPARE(d.bytes(), d.original);
  }

  void withoutAHistoryTheChangeIsMadeAndTheStatusBarSaysSoOnce() {
    Desktop d;
    fixtures::writeFile(d.shell.state.path() / "not-a-folder", {'x'});
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString((d.shell.state.path() / "not-a-folder").string()));
    // What the same pass makes of a copy with no history kept.
    const auto copy = d.shell.config / "copy.lge";
    fixtures::writeFile(copy, d.original);
    PlayerFile plain;
    QVERIFY(plain.open(copy.string()));
    PositionFlags qb{};
    qb[4] = 1;
    Amounts speed;
    speed.m_addSpeed = 5;
    RunAdjustmentPass(plain, qb, speed);
    const Bytes expected = fixtures::readFile(copy);

    d.makeChanges();
    QCOMPARE(d.bytes(), expected);
    QCOMPARE(d.prompter.dialogs, 1);
    QVERIFY(d.prompter.messages.empty());
    QVERIFY2(d.pane().startsWith(QString::fromLatin1(kNotRecordedText)), qPrintable(d.pane()));
    QVERIFY2(d.pane().contains(QStringLiteral("Not a directory")), qPrintable(d.pane()));
    // Cut at the window's edge, the message stays readable whole.
    QCOMPARE(d.shell.frame()->GetMessagePane()->toolTip(), d.pane());

    // A menu's prompt takes the pane over again; the next failure is not told again.
    QStatusTipEvent leftMenu{QString()};
    QApplication::sendEvent(d.shell.frame(), &leftMenu);
    QCOMPARE(d.pane(), QStringLiteral("Ready"));
    QCOMPARE(d.shell.frame()->GetMessagePane()->toolTip(), QString());
    d.typeRating();
    QCOMPARE(d.prompter.dialogs, 2);
    QVERIFY(d.bytes() != expected);
    QCOMPARE(d.pane(), QStringLiteral("Ready"));
    QVERIFY(d.prompter.messages.empty());
  }
};

QTEST_MAIN(DesktopHistoryTest)
#include "desktop_history_test.moc"
