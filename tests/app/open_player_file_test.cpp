// File/Open through the real menu: the chooser, the question before the league's default
// file, the refusal of team files, a file that is not there, and Cancel; and the same rules
// for a file named on the command line.

#include <QDir>
#include <QTest>

#include "scripted_prompter.h"
#include "shell_fixture.h"

using namespace tav;
using tav::test::menuCommand;
using tav::test::Shell;

namespace {
const QString kAsk = QStringLiteral("Are you sure you want to edit default league player file?");
const QString kTeam = QStringLiteral("Pick a playerxx.lge file not a teamxx.lge file ");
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
    const int yes = int(ui::MsgAnswer::Yes), no = int(ui::MsgAnswer::No);
    for (bool commandLine : {false, true}) {
      const auto row = [commandLine](const char* what) -> QTestData& {
        return QTest::addRow("%s, %s", commandLine ? "command line" : "File/Open", what) << commandLine;
      };
      row("default file, Yes") << "DEFPLYRS.LGE" << yes << true << kAsk;
      row("default file, No") << "DEFPLYRS.LGE" << no << false << kAsk;
      row("default file in small letters") << "defplyrs.lge" << no << true << QString();
      row("team file") << "TEAM01.LGE" << yes << false << kTeam;
      row("just T") << "T.LGE" << yes << false << kTeam;
      row("T before player") << "TPLAYERS.LGE" << yes << false << kTeam;
      row("small t") << "team01.lge" << no << true << QString();
      row("player file") << "player01.lge" << no << true << QString();
      row("missing file") << "player99.lge" << no << false << QString();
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
    Shell s("[Recent File List]\nFile1=/leagues/a.lge\n");
    test::ScriptedPrompter p;
    const auto bytes = fixtures::leagueBytes(fixtures::sampleLeague(5));
    for (auto n : {"DEFPLYRS.LGE", "defplyrs.lge", "TEAM01.LGE", "T.LGE", "TPLAYERS.LGE", "team01.lge", "player01.lge"})
      fixtures::writeFile(s.config / n, bytes);
    std::filesystem::create_symlink("TEAM01.LGE", s.config / "player05.lge");
    std::filesystem::create_symlink("DEFPLYRS.LGE", s.config / "player06.lge");
    const auto path = s.config / name.toStdString();
    p.answers = {ui::MsgAnswer(answer)};
    if (fromCommandLine) {
      s.app->OpenPlayerFileFromCommandLine(path.string());
    } else {
      p.files = {QString::fromStdString(path.string())};
      QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    }
    QCOMPARE(s.doc().IsFileOpen(), open);
    QCOMPARE(s.doc().GetPlayerFile().isOpen(), open);
    QCOMPARE(p.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
      const auto& m = p.messages.front();
      QCOMPARE(m.owner, static_cast<QWidget*>(s.frame()));
      QCOMPARE(m.buttons, message == kAsk ? ui::MsgButtons::YesNo : ui::MsgButtons::Ok);
      QCOMPARE(m.icon, message == kAsk ? ui::MsgIcon::Question : ui::MsgIcon::Exclamation);
    }
    if (open) {
      QCOMPARE(s.doc().GetPlayerFile().tell(), 0);
      QCOMPARE(s.doc().GetPlayerFile().recordCount(), 5u);
    }
    // Nothing else changes: titles, recent files, the file's bytes; nothing is created.
    QCOMPARE(s.title(), QStringLiteral("Tavrolin  - global league editor "));
    QCOMPARE(s.app->GetSettings().recentFiles[0], std::string("/leagues/a.lge"));
    QCOMPARE(s.app->GetSettings().recentFiles[1], std::string());
    if (std::filesystem::exists(path)) QCOMPARE(fixtures::readFile(path), bytes);
    else QVERIFY(!std::filesystem::exists(path));
  }

  void commandLineFileRelativeToCurrentFolder() {
    Shell s;
    test::ScriptedPrompter p;
    fixtures::writeFile(s.config / "player01.lge", fixtures::leagueBytes(fixtures::sampleLeague(2)));
    const QString before = QDir::currentPath();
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
    p.files = {QString::fromStdString(league.string()), QString()};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QVERIFY(s.doc().IsFileOpen());
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QCOMPARE(p.fileRequests.size(), size_t(2));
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
    QCOMPARE(s.doc().GetPlayerFile().path(), (s.config / "player02.lge").string());
    QCOMPARE(s.doc().GetPlayerFile().recordCount(), 3u);
  }
};

QTEST_MAIN(OpenPlayerFileTest)
#include "open_player_file_test.moc"
