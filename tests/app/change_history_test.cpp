// Player/Change History... and Player/Undo Last Change... driven with keys and clicks in a
// started Tavrolin: the list held against tavrolin-cli history, followed while a real
// tavrolin-cli runs beside it, and Undo and Redo held against tavrolin-cli undo and redo on
// a copy of the same league.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "adjust/tavrolin_view.h"
#include "changes/change_history_window.h"
#include "cli_in_process.h"
#include "refused_open.h"
#include "scripted_prompter.h"
#include "shell_fixture.h"

using namespace tav;
using test::Shell;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::ordered_json;

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
// tavrolin-cli run as a program of its own, beside this one; its exit status.
int cliProcess(const QStringList& args) {
  QProcess cli;
  cli.setStandardOutputFile(QProcess::nullDevice());
  cli.start(QStringLiteral(TAVROLIN_CLI_PATH), args);
  return cli.waitForFinished(30000) && cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
}

QString cell(QTableView* table, int row, int column, int role = Qt::DisplayRole) {
  return table->model()->index(row, column).data(role).toString();
}

// A league of 300 players open in a started Tavrolin, with three changes made by tavrolin-cli:
// a typed rating (1), the quarterbacks' speed and tackling (2), the runners' hands (3).
struct Session {
  explicit Session(bool readOnly = false) {
    fixtures::writeFile(path, original);
    fixtures::RefusedOpen refused;
    std::optional<SystemCallsOverride> installed;
    if (readOnly) installed.emplace(refused);
    shell.doc().OpenPlayerFile(path.string());
    shell.frame()->UpdateTitle();
  }

  // The same three changes, made by tavrolin-cli in this process.
  static void makeChanges(const std::filesystem::path& league) {
    const std::string file = league.string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", file, "--record", "12", "--rating", "SPEED", "--value", "70"},
          {"adjust", file, "--positions", "QB", "--speed=3", "--tackling=-2"},
          {"adjust", file, "--positions", "RB,WR", "--hands=2"}})
      QCOMPARE(test::runCliInProcess(args).status, 0);
  }
  static Json cli(std::vector<std::string> args) {
    args.insert(args.end(), {"--format", "json"});
    return Json::parse(test::runCliInProcess(args).out);
  }

  // A Player menu command, with the keys, from the main window.
  bool playerMenu(Qt::Key item) const {
    shell.frame()->activateWindow();
    if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == shell.frame(); })) return false;
    return test::menuCommand(shell.frame(), Qt::Key_P, item);
  }
  // Player > Change History....
  ChangeHistoryWindow* openWindow() {
    if (!playerMenu(Qt::Key_H)) return nullptr;
    ChangeHistoryWindow* w = shell.frame()->GetHistoryWindow();
    if (w && !QTest::qWaitFor([w] { return QApplication::activeWindow() == w; })) qWarning("the window never became active");
    return w;
  }
  static QTableView* changes(ChangeHistoryWindow* w) { return table(w, "Changes"); }
  static QTableView* ratings(ChangeHistoryWindow* w) { return table(w, "Ratings"); }
  static QTableView* table(ChangeHistoryWindow* w, const char* name) {
    for (auto* t : w->findChildren<QTableView*>())
      if (t->accessibleName() == QLatin1String(name)) return t;
    return nullptr;
  }
  static QPushButton* button(ChangeHistoryWindow* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  // Chooses the change in `row` (0 the newest) with the keys.
  static void choose(ChangeHistoryWindow* w, int row) {
    QTableView* list = changes(w);
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(list, Qt::Key_Down);
  }
  QString pane() const { return shell.frame()->GetMessagePane()->text(); }
  Bytes bytes() const { return fixtures::readFile(path); }

  Shell shell;
  test::ScriptedPrompter prompter;
  std::filesystem::path path = shell.config / "player01.lge";
  Bytes original = fixtures::leagueBytes(fixtures::sampleLeague(300, 7));
};

}  // namespace

class ChangeHistoryTest : public QObject {
  Q_OBJECT
 private slots:
  // The list as history --format json lists it, and the chosen change's ratings as
  // history --change lists them, beside the value each holds now.
  void theListIsTheCommandLines() {
    Session s;
    Session::makeChanges(s.path);
    QVERIFY(cliProcess({"undo", qpath(s.path)}) == 0);
    ChangeHistoryWindow* w = s.openWindow();
    QVERIFY(w);
    QVERIFY(!w->isModal());
    QCOMPARE(w->windowTitle(), QStringLiteral("Change History - player01.lge"));

    const Json history = Session::cli({"history", s.path.string()})["changes"];
    QTableView* list = Session::changes(w);
    QCOMPARE(list->model()->rowCount(), int(history.size()));
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const Json& c = history[std::size_t(row)];
      const QStringList shown{cell(list, row, 0), cell(list, row, 1, Qt::ToolTipRole), cell(list, row, 2), cell(list, row, 3),
                              cell(list, row, 4), cell(list, row, 5), cell(list, row, 6)};
      const QStringList told{QString::number(c["id"].get<int>()), QString::fromStdString(c["time"]),
                             QString::fromStdString(c["source"]), QString::fromStdString(c["what"]),
                             QString::number(c["players"].get<int>()), QString::number(c["ratings"].get<int>()),
                             c["undone"].get<bool>() ? "yes" : "no"};
      QCOMPARE(shown, told);
    }

    Session::choose(w, 2);  // change 2, the quarterbacks
    QCOMPARE(w->state().chosen(), std::optional<std::int64_t>(2));
    const Json ratings = Session::cli({"history", s.path.string(), "--change", "2"})["ratings"];
    QTableView* detail = Session::ratings(w);
    QCOMPARE(detail->model()->rowCount(), int(ratings.size()));
    const Bytes league = s.bytes();
    for (int row = 0; row < detail->model()->rowCount(); ++row) {
      const Json& r = ratings[std::size_t(row)];
      const int record = r["record"], slot = r["slot"];
      const QStringList shown{cell(detail, row, 0), cell(detail, row, 1), cell(detail, row, 2), cell(detail, row, 3),
                              cell(detail, row, 4), cell(detail, row, 5), cell(detail, row, 6)};
      const QStringList told{QString::number(record), QString::fromStdString(r["name"]),
                             QString::fromStdString(r["position"]), QString::fromStdString(r["rating"]),
                             QString::number(r["old"].get<int>()), QString::number(r["new"].get<int>()),
                             QString::number(league[std::size_t(record) * kRecordSize + kRatingOffset + std::size_t(slot)])};
      QCOMPARE(shown, told);
    }
  }

  // A tavrolin-cli run in another process while the window is open, and Make Changes in the
  // main window, reach the list without reopening it.
  void followsChangesMadeAnywhere() {
    Session s;
    s.prompter.onDialog = [](QDialog& d) { return d.result(); };  // "Players edited"
    ChangeHistoryWindow* w = s.openWindow();
    QVERIFY(w);
    QTableView* list = Session::changes(w);
    QCOMPARE(list->model()->rowCount(), 0);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("summary"))->text(), QStringLiteral("No change of player01.lge is recorded yet."));

    QCOMPARE(cliProcess({"set", qpath(s.path), "--record", "5", "--rating", "SPEED", "--value", "61"}), 0);
    QTRY_COMPARE(list->model()->rowCount(), 1);
    QCOMPARE(cell(list, 0, 3), QStringLiteral("set"));

    Session::choose(w, 0);
    QCOMPARE(cell(Session::ratings(w), 0, 6), QStringLiteral("61"));
    // The league alone changed, without a history: the value now follows.
    QCOMPARE(cliProcess({"set", qpath(s.path), "--record", "5", "--rating", "SPEED", "--value", "62", "--no-history"}), 0);
    QTRY_COMPARE(cell(Session::ratings(w), 0, 6), QStringLiteral("62"));

    CTavrolinView* view = s.shell.frame()->GetView();
    view->findChild<QCheckBox*>(QStringLiteral("1010"))->setChecked(true);
    view->findChild<QLineEdit*>(QStringLiteral("1006"))->setText(QStringLiteral("5"));
    QTest::mouseClick(view->GetMakeChangesButton(), Qt::LeftButton);
    QTRY_COMPARE(list->model()->rowCount(), 2);
    QCOMPARE(cell(list, 0, 3), QStringLiteral("make-changes QB speed=5"));
    QCOMPARE(w->state().chosen(), std::optional<std::int64_t>(1));  // still chosen

    // Another league opened: the window follows it.
    const auto other = s.shell.config / "player02.lge";
    fixtures::writeFile(other, s.original);
    s.shell.frame()->OpenPlayerFile(other.string());
    QCOMPARE(w->windowTitle(), QStringLiteral("Change History - player02.lge"));
    QCOMPARE(list->model()->rowCount(), 0);
  }

  // Each step of the window on one copy and of tavrolin-cli on another of the same league
  // with the same history leaves the same bytes; each asks first, naming what it changes.
  void undoAndRedoEqualTheCommandLines() {
    Session s;
    const auto twin = s.shell.config / "twin.lge";
    fixtures::writeFile(twin, s.original);
    Session::makeChanges(s.path);
    Session::makeChanges(twin);
    ChangeHistoryWindow* w = s.openWindow();
    QVERIFY(w);
    const Json counts = Session::cli({"history", twin.string()})["changes"];  // newest first
    const auto told = [&](int id) {
      const Json& c = counts[counts.size() - std::size_t(id)];
      return QStringLiteral("%1 ratings of %2 players?").arg(c["ratings"].get<int>()).arg(c["players"].get<int>());
    };

    struct Step {
      int chosen;  // the row chosen first; -1 none
      QString button;
      std::vector<std::string> cli;
      QString question;
    };
    const std::vector<Step> steps{
        {-1, "&Undo", {"undo"}, "Undo change 3: adjust RB,WR hands=2, " + told(3)},
        {-1, "&Undo", {"undo"}, "Undo change 2: adjust QB speed=3 tackling=-2, " + told(2)},
        {-1, "&Redo", {"redo"}, "Redo change 2: adjust QB speed=3 tackling=-2, " + told(2)},
        // Rows: 6 redo of 2, 5 undo of 2, 4 undo of 3, 3, 2, 1.
        {5, "&Undo", {"undo", "--change", "1"}, "Undo change 1: set, 1 rating of 1 player?"},
        {-1, "&Undo", {"undo"}, "Undo change 2: adjust QB speed=3 tackling=-2, " + told(2)},
        {-1, "&Redo", {"redo"}, "Redo change 2: adjust QB speed=3 tackling=-2, " + told(2)},
    };
    for (const Step& step : steps) {
      s.prompter.messages.clear();
      s.prompter.answers = {ui::MsgAnswer::Yes};
      if (step.chosen >= 0) Session::choose(w, step.chosen);
      QTest::mouseClick(Session::button(w, step.button), Qt::LeftButton);
      QCOMPARE(s.prompter.texts(), QStringList{step.question});
      std::vector<std::string> args = step.cli;
      args.insert(args.begin() + 1, twin.string());
      QCOMPARE(test::runCliInProcess(args).status, 0);
      QVERIFY2(s.bytes() == fixtures::readFile(twin), qPrintable(step.question));
      QVERIFY(!w->state().chosen());  // the next Undo goes one further back
    }
    QCOMPARE(s.bytes(), fixtures::readFile(twin));
    QVERIFY(s.bytes() != s.original);

    // The same history, but for who made the steps.
    Json mine = Session::cli({"history", s.path.string()})["changes"];
    Json theirs = Session::cli({"history", twin.string()})["changes"];
    for (Json* h : {&mine, &theirs})
      for (Json& c : *h) c.erase("time"), c.erase("source");
    QCOMPARE(mine.dump(), theirs.dump());
    QCOMPARE(s.prompter.messages.back().buttons, ui::MsgButtons::YesNo);
  }

  // A rating changed since holds up the undo: nothing is written, the window lists the
  // ratings in the way as undo does; No to the question writes nothing either.
  void ratingsChangedSinceAreListedAndNothingIsWritten() {
    Session s;
    Session::makeChanges(s.path);
    QCOMPARE(test::runCliInProcess({"set", s.path.string(), "--record", "12", "--rating", "SPEED", "--value", "71"}).status,
             0);
    ChangeHistoryWindow* w = s.openWindow();
    QVERIFY(w);
    const Bytes before = s.bytes();

    s.prompter.answers = {ui::MsgAnswer::No};
    QTest::mouseClick(Session::button(w, "&Undo"), Qt::LeftButton);  // the latest: change 4
    QCOMPARE(s.prompter.texts(), QStringList{"Undo change 4: set, 1 rating of 1 player?"});
    QCOMPARE(s.bytes(), before);

    Session::choose(w, 3);  // change 1, the same rating typed before
    s.prompter.answers = {ui::MsgAnswer::Yes};
    QTest::mouseClick(Session::button(w, "&Undo"), Qt::LeftButton);
    QCOMPARE(s.bytes(), before);
    QCOMPARE(ChangeHistory(s.path.string()).read().size(), std::size_t(4));
    const QString detail = w->findChild<QLabel*>(QStringLiteral("detail"))->text();
    QVERIFY2(detail.startsWith(QStringLiteral("Change 1 was not undone: ")), qPrintable(detail));

    const test::CliRun refused = test::runCliInProcess({"undo", s.path.string(), "--change", "1", "--format", "json"});
    QCOMPARE(refused.status, 3);
    const Json conflicts = refused.json()["conflicts"];
    QTableView* inTheWay = Session::ratings(w);
    QCOMPARE(inTheWay->model()->rowCount(), int(conflicts.size()));
    const Json& c = conflicts[0];
    QCOMPARE((QStringList{cell(inTheWay, 0, 0), cell(inTheWay, 0, 1), cell(inTheWay, 0, 3), cell(inTheWay, 0, 4),
                          cell(inTheWay, 0, 5), cell(inTheWay, 0, 6)}),
             (QStringList{QString::number(c["record"].get<int>()), QString::fromStdString(c["name"]),
                          QString::fromStdString(c["rating"]), QString::number(c["old"].get<int>()),
                          QString::number(c["new"].get<int>()), QString::number(c["now"].get<int>())}));
  }

  // A read-only league refuses Undo and Redo as Make Changes refuses, without asking.
  void aReadOnlyLeagueRefusesWithoutAsking() {
    Session s(true);
    Session::makeChanges(s.path);
    QVERIFY(cliProcess({"undo", qpath(s.path)}) == 0);
    ChangeHistoryWindow* w = s.openWindow();
    QVERIFY(w);
    const Bytes before = s.bytes();
    for (const char* b : {"&Undo", "&Redo"}) QTest::mouseClick(Session::button(w, b), Qt::LeftButton);
    QVERIFY(s.playerMenu(Qt::Key_U));
    const QString refusal = QStringLiteral("player01.lge is read-only: nothing was written.");
    QCOMPARE(s.prompter.texts(), (QStringList{refusal, refusal, refusal}));
    QCOMPARE(s.bytes(), before);
  }

  // Undo Last Change... asks and undoes with the window closed; the status bar tells what it
  // wrote and how to take it back. Ctrl+Z undoes nothing.
  void undoLastChangeFromTheMenu() {
    Session s;
    Session::makeChanges(s.path);
    const Bytes before = s.bytes();
    QTest::keyClick(s.shell.frame()->GetView()->GetMakeChangesButton(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.bytes(), before);
    QVERIFY(s.prompter.messages.empty());

    s.prompter.answers = {ui::MsgAnswer::Yes};
    QVERIFY(s.playerMenu(Qt::Key_U));
    QCOMPARE(s.prompter.texts().size(), 1);
    QVERIFY2(s.prompter.texts()[0].startsWith(QStringLiteral("Undo change 3: adjust RB,WR hands=2, ")),
             qPrintable(s.prompter.texts()[0]));
    QVERIFY(!s.shell.frame()->GetHistoryWindow()->isVisible());
    const std::size_t ratings = ChangeHistory(s.path.string()).read().back().changes.size();
    QCOMPARE(s.pane(), QStringLiteral("%1 ratings changed back by undoing change 3 (change 4); Player > Change History... to redo")
                           .arg(ratings));

    // Nothing left to undo: said, nothing asked.
    for (int i = 0; i < 3; ++i) QCOMPARE(test::runCliInProcess({"undo", s.path.string()}).status, i < 2 ? 0 : 2);
    s.prompter.messages.clear();
    QVERIFY(s.playerMenu(Qt::Key_U));
    QCOMPARE(s.prompter.texts(),
             QStringList{"Nothing to undo: the history of player01.lge holds no change that is not undone."});
  }

  // With the keys alone: the list first, the first arrow chooses the newest change, Escape
  // lets go of it and then closes the window; Tab visits the ratings and the buttons.
  void theKeysAlone() {
    Session s;
    Session::makeChanges(s.path);
    ChangeHistoryWindow* w = s.openWindow();
    QVERIFY(w);
    QTableView* list = Session::changes(w);
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(w->state().chosen(), std::optional<std::int64_t>(3));
    QCOMPARE(Session::button(w, "&Undo")->accessibleDescription(),
             QStringLiteral("Undo change 3: adjust RB,WR hands=2, %1 ratings of %2 players")
                 .arg(cell(list, 0, 5), cell(list, 0, 4)));
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!w->state().chosen());
    QVERIFY(w->isVisible());

    QStringList visited;
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->accessibleName() + QApplication::focusWidget()->property("text").toString();
    }
    QCOMPARE(visited, (QStringList{"Ratings", "&Undo", "Close", "Changes"}));  // Redo: nothing to redo
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
  }
};

QTEST_MAIN(ChangeHistoryTest)
#include "change_history_test.moc"
