// File/Open through the real menu: the chooser, the question before the league's default
// file, the refusal of team files, a file that is not there, and Cancel; and the same rules
// for a file named on the command line.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <cerrno>

#include "adjust/tavrolin_view.h"
#include "refused_open.h"
#include "rankings/rankings_dlg.h"
#include "scripted_prompter.h"
#include "shell_fixture.h"

using namespace tav;
using tav::test::menuCommand;
using tav::test::Shell;

namespace {
// The question asked before the default league file is opened.
const QString kAsk = QStringLiteral("Are you sure you want to edit default league player file?");
const QString kTeam = QStringLiteral("Pick a playerxx.lge file not a teamxx.lge file ");
// %1 is filled with the bare file name.
const QString kMissing = QStringLiteral("Cannot open %1: No such file or directory");
// Note the two spaces before the dash; this is the title with no league open.
const QString kStartTitle = QStringLiteral("Tavrolin  - global league editor ");
QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// QB ticked, Speed +5, "Make Changes", and "Players edited" closed.
void makeChanges(CTavrolinView* view) {
  // "1010" and "1006" are object names of the form's controls, found at run time.
  QCheckBox* qb = view->findChild<QCheckBox*>(QStringLiteral("1010"));
  // Clicked only when unticked, since a click on a ticked box would untick it; the point at x=6
  // lands on the box itself.
  if (!qb->isChecked()) QTest::mouseClick(qb, Qt::LeftButton, {}, QPoint(6, qb->height() / 2));
  // setText changes the field directly, with no key events.
  view->findChild<QLineEdit*>(QStringLiteral("1006"))->setText(QStringLiteral("5"));
  QTest::mouseClick(view->GetMakeChangesButton(), Qt::LeftButton);
}

}  // namespace

class OpenPlayerFileTest : public QObject {
  Q_OBJECT
 private slots:
  // Every row twice: chosen with File/Open, and named on the command line at start.
  void titleRules_data() {
    QTest::addColumn<bool>("fromCommandLine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");  // MsgAnswer for the question, if one comes
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    // Answers are kept as int in the data table and turned back into ui::MsgAnswer when used.
    const int yes = int(ui::MsgAnswer::Yes), no = int(ui::MsgAnswer::No);
    for (bool commandLine : {false, true}) {
      // Prefixes each row name with where the file came from and pushes the first column.
      const auto row = [commandLine](const char* what) -> QTestData& {
        return QTest::addRow("%s, %s", commandLine ? "command line" : "File/Open", what) << commandLine;
      };
      // The answer is used only when the question comes: Yes opens, No leaves nothing open.
      row("default file, Yes") << "DEFPLYRS.LGE" << yes << true << kAsk;
      row("default file, No") << "DEFPLYRS.LGE" << no << false << kAsk;
      // The default name in small letters brings no question; neither does a small t, while a
      // capital T starting the name is refused as a team file whatever the answer.
      row("default file in small letters") << "defplyrs.lge" << no << true << QString();
      row("team file") << "TEAM01.LGE" << yes << false << kTeam;
      row("just T") << "T.LGE" << yes << false << kTeam;
      row("T before player") << "TPLAYERS.LGE" << yes << false << kTeam;
      row("small t") << "team01.lge" << no << true << QString();
      row("player file") << "player01.lge" << no << true << QString();
      row("missing file") << "player99.lge" << no << false << kMissing;
      // Links are judged by the file they lead to as well as by their own name.
      row("link to a team file") << "player05.lge" << yes << false << kTeam;
      row("link to the default file, Yes") << "player06.lge" << yes << true << kAsk;
      row("link to the default file, No") << "player06.lge" << no << false << kAsk;
    }
  }

  void titleRules() {
    QFETCH(bool, fromCommandLine);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, open);
    QFETCH(QString, message);
    // One recent league is listed, so the test can see whether the opened file moves to the head.
    Shell s("[Recent File List]\nFile1=/leagues/a.lge\n");
    test::ScriptedPrompter p;
    const auto bytes = fixtures::leagueBytes(fixtures::sampleLeague(5));
    for (auto n : {"DEFPLYRS.LGE", "defplyrs.lge", "TEAM01.LGE", "T.LGE", "TPLAYERS.LGE", "team01.lge", "player01.lge"})
      fixtures::writeFile(s.config / n, bytes);
    // Relative link targets resolve inside s.config, next to the links.
    std::filesystem::create_symlink("TEAM01.LGE", s.config / "player05.lge");
    std::filesystem::create_symlink("DEFPLYRS.LGE", s.config / "player06.lge");
    const auto path = s.config / name.toStdString();
    // One scripted answer; unused when no question is asked.
    p.answers = {ui::MsgAnswer(answer)};
    if (fromCommandLine) {
      s.app->OpenPlayerFileFromCommandLine(path.string());
    } else {
      p.files = {QString::fromStdString(path.string())};
      QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    }
    QCOMPARE(s.doc().IsFileOpen(), open);
    QCOMPARE(s.doc().GetPlayerFile().isOpen(), open);
    // Only the missing-file message needs the name filled in.
    if (message.startsWith(QStringLiteral("Cannot open")))
      QCOMPARE(p.texts(), QStringList{message.arg(name)});
    else
      QCOMPARE(p.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
      const auto& m = p.messages.front();
      QCOMPARE(m.owner, static_cast<QWidget*>(s.frame()));
      QCOMPARE(m.buttons, message == kAsk ? ui::MsgButtons::YesNo : ui::MsgButtons::Ok);
      QCOMPARE(ui::effectiveIcon(m.buttons, m.icon), message == kAsk ? ui::MsgIcon::Question : ui::MsgIcon::Exclamation);
    }
    if (open) {
      // Opened at its start, with all 5 records of the sample.
      QCOMPARE(s.doc().GetPlayerFile().tell(), 0);
      QCOMPARE(s.doc().GetPlayerFile().recordCount(), 5u);
    }
    // The title and the status bar name the league that is open, and only that one; it
    // heads the recent leagues. The file's bytes stay; nothing is created.
    const auto& recent = s.app->GetSettings().recentFiles;
    if (open) {
      // The title and the pane show the bare file name; the tooltip holds the full path.
      QCOMPARE(s.title(), "Tavrolin  - " + name);
      QCOMPARE(s.frame()->GetLeaguePane()->text(), name);
      QCOMPARE(s.frame()->GetLeaguePane()->toolTip(), QString::fromStdString(path.string()));
      QCOMPARE(recent[0], path.string());
      // The league listed before moves down to the second slot.
      QCOMPARE(recent[1], std::string("/leagues/a.lge"));
    } else {
      // A failed open leaves the recent list as it was: slot 0 unchanged and slot 1 still empty.
      QCOMPARE(s.title(), kStartTitle);
      QCOMPARE(s.frame()->GetLeaguePane()->text(), QStringLiteral("No league open"));
      QCOMPARE(recent[0], std::string("/leagues/a.lge"));
      QCOMPARE(recent[1], std::string());
    }
    // The file's bytes are unchanged, and a missing file has not been created.
    if (std::filesystem::exists(path)) QCOMPARE(fixtures::readFile(path), bytes);
    else QVERIFY(!std::filesystem::exists(path));
  }

  void commandLineFileRelativeToCurrentFolder() {
    Shell s;
    test::ScriptedPrompter p;
    fixtures::writeFile(s.config / "player01.lge", fixtures::leagueBytes(fixtures::sampleLeague(2)));
    const QString before = QDir::currentPath();
    // The bare name resolves against s.config; the old folder is restored right after the call,
    // before any check can return early.
    QVERIFY(QDir::setCurrent(QString::fromStdString(s.config.path().string())));
    s.app->OpenPlayerFileFromCommandLine("player01.lge");
    QDir::setCurrent(before);
    QVERIFY(s.doc().IsFileOpen());
    // Held by its full path, as the chooser gives it, whatever the current folder becomes.
    QCOMPARE(s.doc().GetPlayerFile().path(), (s.config / "player01.lge").string());
  }

  void cancelLeavesNoFileOpen() {
    Shell s;
    test::ScriptedPrompter p;
    const auto league = s.config / "player01.lge";
    fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(2)));
    // The empty second answer is the chooser cancelled.
    p.files = {QString::fromStdString(league.string()), QString()};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QVERIFY(s.doc().IsFileOpen());
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QCOMPARE(p.fileRequests.size(), size_t(2));
    // Cancel closes the league that was already open, with no message.
    QVERIFY(!s.doc().IsFileOpen());
    QVERIFY(!s.doc().GetPlayerFile().isOpen());
    QVERIFY(p.messages.empty());
  }

  void openingAnotherFileClosesTheFirst() {
    Shell s;
    test::ScriptedPrompter p;
    fixtures::writeFile(s.config / "player01.lge", fixtures::leagueBytes(fixtures::sampleLeague(2)));
    fixtures::writeFile(s.config / "player02.lge", fixtures::leagueBytes(fixtures::sampleLeague(3)));
    p.files = {QString::fromStdString((s.config / "player01.lge").string()),
               QString::fromStdString((s.config / "player02.lge").string())};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QVERIFY(s.doc().IsFileOpen());
    // The second league replaces the first: its path and its 3 records.
    QCOMPARE(s.doc().GetPlayerFile().path(), (s.config / "player02.lge").string());
    QCOMPARE(s.doc().GetPlayerFile().recordCount(), 3u);
  }

  // Ctrl+O once opened any file as a document: the title named it while the commands kept
  // writing the league opened before. It is File/Open now.
  void ctrlOOpensALeagueAsFileOpenDoes() {
    Shell s;
    test::ScriptedPrompter p;
    // Accepts any dialog, such as the report after Make Changes; the comma expression accepts
    // first, then returns the result.
    p.onDialog = [](QDialog& d) { return d.accept(), d.result(); };
    const auto first = s.config / "player01.lge", second = s.config / "player02.lge";
    const auto bytes = fixtures::leagueBytes(fixtures::sampleLeague(40));
    fixtures::writeFile(first, bytes);
    fixtures::writeFile(second, bytes);
    // Three chooser answers: File/Open, Ctrl+O, and the later Ctrl+O that cancels.
    p.files = {qpath(first), qpath(second), QString()};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QTest::keyClick(s.frame(), Qt::Key_O, Qt::ControlModifier);
    // Ctrl+O asked the same chooser, and with the same request fields.
    QCOMPARE(p.fileRequests.size(), std::size_t(2));
    const auto& fileOpen = p.fileRequests[0];
    const auto& ctrlO = p.fileRequests[1];
    QCOMPARE(ctrlO.initialName, fileOpen.initialName);
    QCOMPARE(ctrlO.filterName, fileOpen.filterName);
    QCOMPARE(ctrlO.filterPattern, fileOpen.filterPattern);
    QCOMPARE(ctrlO.defaultSuffix, fileOpen.defaultSuffix);
    QCOMPARE(ctrlO.mustExist, fileOpen.mustExist);
    QCOMPARE(ctrlO.title, fileOpen.title);
    QCOMPARE(s.title(), QStringLiteral("Tavrolin  - player02.lge"));

    makeChanges(s.frame()->GetView());
    // The changes went to the second league only; the first keeps its bytes.
    QCOMPARE(fixtures::readFile(first), bytes);
    QVERIFY(fixtures::readFile(second) != bytes);

    // Ctrl+N shows the form again; the league and the title stay.
    QTest::keyClick(s.frame(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(s.title(), QStringLiteral("Tavrolin  - player02.lge"));
    QVERIFY(s.doc().IsFileOpen());

    // Cancel leaves no league open, and the title names none.
    QTest::keyClick(s.frame(), Qt::Key_O, Qt::ControlModifier);
    QVERIFY(!s.doc().IsFileOpen());
    QCOMPARE(s.title(), kStartTitle);
    QCOMPARE(s.frame()->GetLeaguePane()->text(), QStringLiteral("No league open"));
    QCOMPARE(s.frame()->GetLeaguePane()->toolTip(), QString());
  }

  void aLeagueThatCannotBeOpenedSaysWhy() {
    Shell s;
    test::ScriptedPrompter p;
    const auto league = s.config / "player03.lge";
    fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(2)));
    // readToo makes the refusal cover opening for reading too, so the league cannot be opened at
    // all.
    fixtures::RefusedOpen refused;
    refused.readToo = true;
    SystemCallsOverride installed(refused);
    p.files = {qpath(league)};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QCOMPARE(p.texts(), QStringList{"Cannot open player03.lge: Permission denied"});
    QCOMPARE(p.messages[0].owner, static_cast<QWidget*>(s.frame()));
    QVERIFY(!s.doc().IsFileOpen());
    QCOMPARE(s.title(), kStartTitle);
    // A league that failed to open is not added to the recent list.
    QCOMPARE(s.app->GetSettings().recentFiles[0], std::string());
  }

  // A league that may be read but not written: Player Ratings ranks it; Make Changes and a
  // typed rating say that it is read-only, in the same words, and write nothing.
  void aLeagueThatCanOnlyBeReadOpensReadOnly() {
    Shell s;
    test::ScriptedPrompter p;
    const auto league = s.config / "player01.lge";
    const auto bytes = fixtures::leagueBytes(fixtures::sampleLeague(40));
    fixtures::writeFile(league, bytes);
    // Without readToo only writing is refused, so the league opens read-only.
    fixtures::RefusedOpen refused;
    SystemCallsOverride installed(refused);
    p.files = {qpath(league)};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QVERIFY(s.doc().IsFileOpen());
    QCOMPARE(s.frame()->GetLeaguePane()->text(), QStringLiteral("player01.lge (read-only)"));
    QVERIFY(p.messages.empty());

    const QString refusal = QStringLiteral("player01.lge is read-only: nothing was written.");
    // Make Changes is refused at once, with no report dialog.
    makeChanges(s.frame()->GetView());
    QCOMPARE(p.texts(), QStringList{refusal});
    QCOMPARE(p.dialogs, 0);

    QString rowAfter, rowBefore;
    p.onDialog = [&](QDialog& d) {
      // After button 1011 is pressed, row field 1075 holds a positive rating; typing 21 and
      // tabbing away must be refused and restore the old text.
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("1011")), Qt::LeftButton);
      QLineEdit* row = d.findChild<QLineEdit*>(QStringLiteral("1075"));
      rowBefore = row->text();
      QTest::mouseClick(row, Qt::LeftButton);
      row->selectAll();
      QTest::keyClicks(row, QStringLiteral("21"));
      QTest::keyClick(row, Qt::Key_Tab);
      rowAfter = row->text();
      d.reject();
      return d.result();
    };
    // Return opens the Player menu's highlighted item, which shows the ratings dialog counted
    // below.
    QVERIFY(menuCommand(s.frame(), Qt::Key_P, Qt::Key_Return));
    QCOMPARE(p.dialogs, 1);
    QVERIFY(rowBefore.toInt() > 0);
    QCOMPARE(rowAfter, rowBefore);
    // Both refusals use the same words.
    QCOMPARE(p.texts(), (QStringList{refusal, refusal}));
    QCOMPARE(fixtures::readFile(league), bytes);
    // Nothing was recorded: the history folder is absent or empty.
    QVERIFY(!std::filesystem::exists(s.state.historyFolder()) || std::filesystem::is_empty(s.state.historyFolder()));
  }

  // The File menu lists the leagues opened last, and opens each by File/Open's rules.
  void recentLeaguesOpenByFileOpensRules() {
    // Two folders, so two leagues can share one name.
    fixtures::TempDir dir, other;
    const auto bytes = fixtures::leagueBytes(fixtures::sampleLeague(3));
    for (const char* name : {"player01.lge", "TEAM01.LGE", "DEFPLYRS.LGE"}) fixtures::writeFile(dir / name, bytes);
    fixtures::writeFile(other / "player01.lge", bytes);
    const std::string league = (dir / "player01.lge").string(), team = (dir / "TEAM01.LGE").string(),
                      defaults = (dir / "DEFPLYRS.LGE").string(), gone = (dir / "gone&lost.lge").string();
    Shell s("[Recent File List]\nFile1=" + league + "\nFile2=" + team + "\nFile3=" + defaults + "\nFile4=" + gone + "\n");
    test::ScriptedPrompter p;
    QMenu* file = s.frame()->menuBar()->actions().first()->menu();
    // Visible File menu items in order, with separators as "-".
    const auto shown = [file] {
      QStringList items;
      for (QAction* a : file->actions())
        if (a->isVisible()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
      return items;
    };
    // Entries are numbered &1 to &4 and show bare file names.
    QCOMPARE(shown(), (QStringList{"-", "&Open", "-", "&1 player01.lge", "&2 TEAM01.LGE", "&3 DEFPLYRS.LGE",
                                   "&4 gone&&lost.lge", "-", "E&xit"}));
    // The status tip of the second entry is its full path.
    QCOMPARE(s.frame()->GetCommandAction(ID_FILE_MRU_FILE1 + 1)->statusTip(), QString::fromStdString(team));

    // Recent entries follow File/Open's rules without the chooser: the team file is refused.
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_2));
    QCOMPARE(p.texts(), QStringList{kTeam});
    QVERIFY(!s.doc().IsFileOpen());
    p.answers = {ui::MsgAnswer::No};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_3));
    QCOMPARE(p.texts().last(), kAsk);
    QVERIFY(!s.doc().IsFileOpen());
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_4));
    QCOMPARE(p.texts().last(), QStringLiteral("Cannot open gone&lost.lge: No such file or directory"));
    // No entry asked the chooser.
    QCOMPARE(p.fileRequests.size(), std::size_t(0));

    // A league opened from the list moves to its head; so does one opened with File/Open.
    p.answers = {ui::MsgAnswer::Yes};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_3));
    QCOMPARE(s.doc().GetPlayerFile().path(), defaults);
    p.files = {qpath(other / "player01.lge")};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    // Two leagues of the same name are told apart by their folders.
    QCOMPARE(shown().mid(3, 4), (QStringList{"&1 " + qpath(other / "player01.lge"), "&2 DEFPLYRS.LGE",
                                             "&3 " + QString::fromStdString(league), "&4 TEAM01.LGE"}));
    // &3 is now dir's player01.lge; the title still shows the bare name.
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_3));
    QCOMPARE(s.doc().GetPlayerFile().path(), league);
    QCOMPARE(s.title(), QStringLiteral("Tavrolin  - player01.lge"));

    // Closing the frame writes the list as it stands: league, other, defaults, team.
    s.frame()->close();
    QCOMPARE(test::fileText(s.iniPath()), "[Recent File List]\nFile1=" + league + "\nFile2=" + (other / "player01.lge").string() +
                                              "\nFile3=" + defaults + "\nFile4=" + team + "\n");
  }
};

QTEST_MAIN(OpenPlayerFileTest)
#include "open_player_file_test.moc"
