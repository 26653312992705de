// Without a mouse and through a screen reader: an adjustment made with the keys alone, and
// every control named for assistive technology as its label (or what it shows) names it.

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "adjust/players_edited_dlg.h"
#include "adjust/preview_dlg.h"
#include "adjust/tavrolin_view.h"
#include "app/about_dlg.h"
#include "changes/change_history_window.h"
#include "rankings/rankings_command.h"
#include "rankings/find_player_dlg.h"
#include "rankings/rankings_dlg.h"
#include "rankings/statistics_dlg.h"
#include "scripted_prompter.h"
#include "shell_fixture.h"

using namespace tav;
using tav::test::Shell;

namespace {

void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), k, mods); }
QString focused() { return QApplication::focusWidget()->objectName(); }

QString accessibleName(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }

// Every element of the tree under `root` that a screen reader lists, shown or hidden, but
// the plain containers and separators, which carry no name of their own, and a table's
// corner cell, which Qt lists and shows nothing in.
QStringList unnamedUnder(QAccessibleInterface* root) {
  QStringList unnamed;
  const auto visit = [&unnamed](const auto& self, QAccessibleInterface* i) -> void {
    if (!i) return;
    const QAccessible::Role role = i->role();
    const bool corner = role == QAccessible::Pane && !i->object();
    if (role != QAccessible::Client && role != QAccessible::Separator && !corner && i->text(QAccessible::Name).isEmpty())
      unnamed << QStringLiteral("%1 (role %2)").arg(i->object() ? i->object()->metaObject()->className() : "?").arg(role);
    for (int c = 0; c < i->childCount(); ++c) self(self, i->child(c));
  };
  visit(visit, root);
  return unnamed;
}

}  // namespace

class KeyboardAndNamesTest : public QObject {
  Q_OBJECT
 private slots:
  // Open, type an amount, tick a position, press Make Changes and close the report: keys only.
  void anAdjustmentWithTheKeysAlone() {
    Shell s;
    test::ScriptedPrompter p;
    const auto league = s.config / "player01.lge";
    const auto original = fixtures::leagueBytes(fixtures::sampleLeague(60, 3));
    fixtures::writeFile(league, original);
    p.files = {QString::fromStdString(league.string())};
    p.onDialog = [](QDialog& d) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // OK has the focus
      return d.result();
    };
    QCOMPARE(focused(), QStringLiteral("1000"));
    key(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(s.doc().IsFileOpen());

    for (int i = 0; i < 5; ++i) key(Qt::Key_Tab);
    QCOMPARE(focused(), QStringLiteral("1006"));  // Speed
    key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    for (int i = 0; i < 6; ++i) key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), QStringLiteral("1010"));  // the positions: QB first
    key(Qt::Key_Down);
    key(Qt::Key_Space);  // RB
    key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), QStringLiteral("preview"));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), QStringLiteral("1001"));
    key(Qt::Key_Return);
    QCOMPARE(p.dialogs, 1);
    QVERIFY(p.messages.empty());

    PositionFlags rb{};
    rb[5] = 1;
    Amounts speed;
    speed.m_addSpeed = 5;
    QCOMPARE(fixtures::readFile(league), test::passedCopy(s.config.path(), original, rb, speed));
    QVERIFY(fixtures::readFile(league) != original);
  }

  // Find Player, Statistics and Preview from the Player menu with Alt+P and their letters,
  // Find Player also with Ctrl+F from a field of the form; without a league, the messages
  // of Player Ratings and of "Make Changes", also for Change History and Undo Last Change.
  void theNewCommandsOpenFromTheKeyboard() {
    Shell s;
    test::ScriptedPrompter p;
    QStringList opened;
    p.onDialog = [&](QDialog& d) {
      opened << d.windowTitle();
      d.reject();
      return d.result();
    };
    key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(test::menuCommand(s.frame(), Qt::Key_P, Qt::Key_S));
    QVERIFY(test::menuCommand(s.frame(), Qt::Key_P, Qt::Key_P));
    QVERIFY(test::menuCommand(s.frame(), Qt::Key_P, Qt::Key_H));
    QVERIFY(test::menuCommand(s.frame(), Qt::Key_P, Qt::Key_U));
    QCOMPARE(p.texts(), (QStringList{"No player file open ", "No player file open ", "You have to open a league first",
                                     "No player file open ", "No player file open "}));
    QVERIFY(!s.frame()->GetHistoryWindow());
    QCOMPARE(p.dialogs, 0);

    const auto league = s.config / "player01.lge";
    fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(30)));
    QVERIFY(s.doc().OpenPlayerFile(league.string()));
    QCOMPARE(focused(), QStringLiteral("1000"));
    key(Qt::Key_F, Qt::ControlModifier);
    for (Qt::Key item : {Qt::Key_F, Qt::Key_S, Qt::Key_P}) {
      s.frame()->activateWindow();  // back from the dialog
      QVERIFY(QTest::qWaitForWindowActive(s.frame()));
      QVERIFY(test::menuCommand(s.frame(), Qt::Key_P, item));
    }
    QCOMPARE(opened, (QStringList{"Find Player", "Find Player", "Statistics", "Preview of Make Changes"}));
    QCOMPARE(p.messages.size(), std::size_t{5});
  }

  void namesAreReadAsTheLabelsSayThem() {
    Shell s;
    test::ScriptedPrompter p;
    const auto league = s.config / "player01.lge";
    fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(300)));
    QVERIFY(s.doc().OpenPlayerFile(league.string()));
    CMainFrame* f = s.frame();
    const QStringList indicators{accessibleName(f->GetIndicator(0)), accessibleName(f->GetIndicator(1)),
                                 accessibleName(f->GetIndicator(2))};
    QCOMPARE(indicators, (QStringList{"Caps Lock", "Num Lock", "Scroll Lock"}));
    QCOMPARE(accessibleName(f->GetLeaguePane()), QStringLiteral("Open league"));

    QStringList lists, values, rows;
    p.onDialog = [&](QDialog& d) {
      for (const char* id : {"1101", "1102", "1103"}) {
        auto* box = d.findChild<QComboBox*>(QString::fromLatin1(id));
        lists << accessibleName(box);
        values << QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value);
      }
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1011")), Qt::LeftButton);
      for (int k : {0, 2}) {
        rows << accessibleName(d.findChild<QLineEdit*>(QString::number(1075 + k)));
        rows << d.findChild<QLineEdit*>(QString::number(1055 + k))->text();
      }
      return d.result();
    };
    OnPlayerRankings(f, s.doc());
    QCOMPARE(lists, (QStringList{"Position", "Rating", "Category"}));
    QCOMPARE(values, (QStringList{"CENTER", "POS_RATING", "On Team"}));
    QVERIFY2(rows[1].startsWith(QStringLiteral("1.")) && rows[3].startsWith(QStringLiteral("3.")), qPrintable(rows.join('|')));
    QCOMPARE(rows[0], rows[1]);
    QCOMPARE(rows[2], rows[3]);
  }

  // What a screen reader lists has a name, also what is hidden: the unused entries of the
  // recent leagues, the closed menus, the lists of the drop-down lists.
  void nothingAScreenReaderListsIsUnnamed() {
    Shell s;
    test::ScriptedPrompter p;
    const auto league = s.config / "player01.lge";
    fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(30)));
    QVERIFY(s.doc().OpenPlayerFile(league.string()));
    const QStringList inFrame = unnamedUnder(QAccessible::queryAccessibleInterface(s.frame()));
    QVERIFY2(inFrame.isEmpty(), qPrintable(inFrame.join(QStringLiteral(", "))));

    CRankingsDlg ratings(s.doc(), s.frame());
    ratings.show();
    ratings.OnSort();
    CPlayersEditedDlg edited(s.frame());
    CAboutDlg about(s.frame());
    FindPlayerDialog find(s.doc().GetPlayerFile(), s.frame());
    StatisticsDialog statistics(s.doc().GetPlayerFile(), s.frame());
    PositionFlags all;
    all.fill(1);
    PreviewDialog preview(s.doc().GetPlayerFile(), all, Amounts{}, s.frame());
    ChangeHistoryWindow history(s.doc(), s.frame());
    for (QDialog* d : std::initializer_list<QDialog*>{&ratings, &edited, &about, &find, &statistics, &preview, &history}) {
      const QStringList unnamed = unnamedUnder(QAccessible::queryAccessibleInterface(d));
      QVERIFY2(unnamed.isEmpty(), qPrintable(d->windowTitle() + ": " + unnamed.join(QStringLiteral(", "))));
    }
  }
};

QTEST_MAIN(KeyboardAndNamesTest)
#include "keyboard_and_names_test.moc"
