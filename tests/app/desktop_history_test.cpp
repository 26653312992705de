// The desktop program keeps the change history: "Make Changes" and a typed rating are on
// record, the status bar says under which change, and tavrolin-cli undoes them to the byte;
// when the history cannot be kept, the change is made as always and the status bar says why.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTest>
#include <fstream>

#include "adjust/tavrolin_view.h"
#include "history/history.h"
#include "playerfile/system_calls.h"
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
        rowBefore = row->text();
        QTest::keyClicks(row, typed);
        QTest::keyClick(row, Qt::Key_Tab);
        rowAfter = row->text();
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
  // The history's folder cannot be made.
  void withoutHistory() const {
    fixtures::writeFile(shell.state.path() / "not-a-folder", {'x'});
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString((shell.state.path() / "not-a-folder").string()));
  }
  // What "Make Changes" (QB ticked, Speed +5) makes of the league with no history kept.
  Bytes passOnACopy() const {
    PositionFlags qb{};
    qb[4] = 1;
    Amounts speed;
    speed.m_addSpeed = 5;
    return test::passedCopy(shell.config.path(), original, qb, speed);
  }

  Shell shell;
  std::filesystem::path path = shell.config / "player01.lge";
  Bytes original = fixtures::leagueBytes(fixtures::sampleLeague(60, 3), {9, 9});
  test::ScriptedPrompter prompter;
  QString typed = QStringLiteral("21");
  QString rowBefore, rowAfter;  // the typed row before and after the typing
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
    // The status bar tells what was written and what takes it back.
    const QString edited = d.pane();
    d.typeRating();
    QVERIFY(d.bytes() != adjusted);
    QCOMPARE(d.prompter.dialogs, 2);
    QVERIFY(d.prompter.messages.empty());

    ChangeHistory history(d.path.string());
    const auto entries = history.read();
    QCOMPARE(entries.size(), std::size_t(2));
    QCOMPARE(entries[0].source, std::string(kSourceDesktop));
    QCOMPARE(entries[0].describe(), std::string("make-changes QB speed=5"));
    QCOMPARE(entries[1].describe(), std::string("typed-rating"));
    QCOMPARE(entries[1].changes.size(), std::size_t(1));
    QCOMPARE(int(entries[1].changes[0].newValue), 21);
    QCOMPARE(edited, QStringLiteral("%1 players edited (change 1); Player > Change History... to undo").arg(entries[0].players));
    const QString name = QString::fromStdString(fixtures::sampleLeague(60, 3)[entries[1].changes[0].record].name1());
    QVERIFY2(d.pane().contains(QStringLiteral(" of %1 ").arg(name)), qPrintable(d.pane()));
    QVERIFY2(d.pane().endsWith(QStringLiteral(" set to 21 (change 2); Player > Change History... to undo")), qPrintable(d.pane()));

    // tavrolin-cli undoes them.
    const QString file = QString::fromStdString(d.path.string());
    QCOMPARE(QProcess::execute(QStringLiteral(TAVROLIN_CLI_PATH), {QStringLiteral("undo"), file}), 0);
    QCOMPARE(d.bytes(), adjusted);
    QCOMPARE(QProcess::execute(QStringLiteral(TAVROLIN_CLI_PATH), {QStringLiteral("undo"), file, QStringLiteral("--change"),
                                                                  QStringLiteral("1")}),
             0);
    QCOMPARE(d.bytes(), d.original);
  }

  // When the history cannot be kept, the first change asks; Yes makes it and the later ones
  // unrecorded, as ever, and the status bar says so once.
  void withoutAHistoryTheFirstChangeAsksAndYesMakesItUnrecorded() {
    Desktop d;
    d.withoutHistory();
    const Bytes expected = d.passOnACopy();

    d.prompter.answers = {ui::MsgAnswer::Yes};
    // Asked before the league's write lock is taken: the question keeps no other program out.
    bool lockFree = false;
    d.prompter.onMessage = [&](const ui::Message&) {
      PlayerFile other;
      lockFree = other.open(d.path.string()) && (PlayerFile::WriteLock(other), true);
    };
    d.makeChanges();
    QVERIFY(lockFree);
    QCOMPARE(d.bytes(), expected);
    QCOMPARE(d.prompter.dialogs, 1);
    QCOMPARE(d.prompter.messages.size(), std::size_t(1));
    const ui::Message& question = d.prompter.messages[0];
    QVERIFY2(question.text.startsWith(QStringLiteral("Changes to player01.lge cannot be recorded in the history: ")),
             qPrintable(question.text));
    QVERIFY2(question.text.endsWith(QStringLiteral("Not a directory. Make this change anyway?")), qPrintable(question.text));
    QCOMPARE(question.buttons, ui::MsgButtons::YesNo);
    QCOMPARE(question.defaultAnswer, std::optional(ui::MsgAnswer::No));
    QVERIFY2(d.pane().contains(QStringLiteral(" players edited; not recorded in the history (")), qPrintable(d.pane()));
    QVERIFY2(d.pane().endsWith(QStringLiteral("Not a directory), so it cannot be undone")), qPrintable(d.pane()));
    // Cut at the window's edge, the message stays readable whole.
    QCOMPARE(d.shell.frame()->GetMessagePane()->toolTip(), d.pane());

    // A menu's prompt takes the pane over again; the next change is not asked about, and said unrecorded.
    QStatusTipEvent leftMenu{QString()};
    QApplication::sendEvent(d.shell.frame(), &leftMenu);
    QCOMPARE(d.pane(), QStringLiteral("Ready"));
    QCOMPARE(d.shell.frame()->GetMessagePane()->toolTip(), QString());
    d.typeRating();
    QCOMPARE(d.prompter.dialogs, 2);
    QVERIFY(d.bytes() != expected);
    QVERIFY2(d.pane().contains(QStringLiteral(" set to 21; not recorded in the history (")), qPrintable(d.pane()));
    QCOMPARE(d.prompter.messages.size(), std::size_t(1));
  }

  // No writes nothing, and the next change asks again.
  void withoutAHistoryNoWritesNothing() {
    Desktop d;
    d.withoutHistory();
    d.prompter.answers = {ui::MsgAnswer::No};
    d.makeChanges();
    QCOMPARE(d.bytes(), d.original);
    QCOMPARE(d.prompter.dialogs, 0);  // no "Players edited"
    QCOMPARE(d.prompter.messages.size(), std::size_t(1));
    QCOMPARE(d.pane(), QStringLiteral("Ready"));

    d.prompter.answers = {ui::MsgAnswer::No};
    d.typeRating();
    QCOMPARE(d.bytes(), d.original);
    QCOMPARE(d.prompter.messages.size(), std::size_t(2));
    QCOMPARE(d.rowAfter, d.rowBefore);  // the row shows the rating it holds
  }

  // The league was moved away and another file put at its path since it was opened: neither
  // is written, no history lists a change, and the user is told why.
  void aLeagueMovedSinceItWasOpenedIsNotWritten() {
    Desktop d;
    const auto moved = d.shell.config / "player01-old.lge";
    std::filesystem::rename(d.path, moved);
    const Bytes backup = fixtures::leagueBytes(fixtures::sampleLeague(60, 4));
    fixtures::writeFile(d.path, backup);

    d.makeChanges();
    d.typeRating();
    QCOMPARE(fixtures::readFile(moved), d.original);
    QCOMPARE(d.bytes(), backup);
    QCOMPARE(d.prompter.texts().size(), 2);
    for (const QString& text : d.prompter.texts())
      QVERIFY2(text.contains(QStringLiteral("is no longer the file that was opened")), qPrintable(text));
    QVERIFY(ChangeHistory(d.path.string()).read().empty());
    QVERIFY(ChangeHistory(moved.string()).read().empty());
  }

  // Another program holds the league's write lock: said in those words, nothing written.
  void anotherProgramWritingTheLeagueIsSaidSo() {
    Desktop d;
    PlayerFile other;
    QVERIFY(other.open(d.path.string()));
    const PlayerFile::WriteLock held(other);
    d.makeChanges();
    d.typeRating();
    QCOMPARE(d.bytes(), d.original);
    QCOMPARE(d.prompter.texts().size(), 2);
    for (const QString& text : d.prompter.texts())
      QVERIFY2(text.contains(QStringLiteral("another program is writing the league")), qPrintable(text));
  }

  // A history that undo would refuse stops the change without a question: the message names
  // the history and how to start a new one.
  void aHistoryThatCannotBeTrustedStopsTheChange() {
    Desktop d;
    d.makeChanges();
    const Bytes adjusted = d.bytes();
    const auto file = ChangeHistory(d.path.string()).path();
    const std::string bad = R"({"id":2,"time":"t","source":"cli","action":"adjust","players":1,"ratings":1,"changes":[[4,25,60,61]]})" "\n";
    std::ofstream(file, std::ios::app) << bad;

    d.makeChanges();
    QCOMPARE(d.bytes(), adjusted);
    QCOMPARE(d.prompter.dialogs, 1);  // the first pass's "Players edited" alone
    QCOMPARE(d.prompter.messages.size(), std::size_t(1));
    const ui::Message& told = d.prompter.messages[0];
    QCOMPARE(told.buttons, ui::MsgButtons::Ok);
    QVERIFY2(told.text.startsWith(QStringLiteral("Nothing was written: %1 is damaged at line 3").arg(QString::fromStdString(file.string()))),
             qPrintable(told.text));
    QVERIFY2(told.text.endsWith(QStringLiteral("Move it away to start a new history.")), qPrintable(told.text));
  }

  // To keep a change, the history drops the oldest one kept past a thousand; the status bar says so.
  void changesDroppedFromTheHistoryAreTold() {
    Desktop d;
    {
      struct NoSync : SystemCalls {
        int fdatasync(int) override { return 0; }
      } noSync;
      SystemCallsOverride installed(noSync);
      ChangeHistory history(d.path.string());
      for (std::size_t i = 0; i < kKeptChanges; ++i) history.append(kSourceCli, ChangeAction(kSetKind), {{{5, 5, 50, 51}}});
    }
    d.makeChanges();
    QVERIFY2(d.pane().endsWith(QStringLiteral(" players edited (change 1001); Player > Change History... to undo. To keep "
                                              "change 1001, the history of player01.lge dropped its oldest change (1), "
                                              "which can no longer be undone.")),
             qPrintable(d.pane()));
  }
};

QTEST_MAIN(DesktopHistoryTest)
#include "desktop_history_test.moc"
