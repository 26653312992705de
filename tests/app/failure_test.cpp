// The failure convention on real widgets: a command from the menu or a key that fails
// says "Command failed.", a lack of memory says so, anything escaping another window
// message says "Internal application error.", and the program goes on.

#include <QPushButton>
#include <QTest>
#include <new>

#include <cerrno>

#include "ui/command_guard.h"
#include "playerfile/player_file.h"
#include "playerfile/system_calls.h"
#include "scripted_prompter.h"
#include "shell_fixture.h"

using namespace tav;
using tav::test::menuCommand;
using tav::test::Shell;

namespace {

// A file chooser that fails the way the next command is told to.
class FailingPrompter : public test::ScriptedPrompter {
 public:
  // Which way the next openFile call fails; None lets the call fall through to the scripted
  // chooser answers.
  enum class Fail { None, File, Memory } fail = Fail::None;
  std::optional<QString> openFile(QWidget* owner, const ui::OpenFileRequest& request) override {
    // std::exchange reads the setting and resets it to None in one step, so each setting makes
    // exactly one call fail and the later File/Open reaches the scripted file list.
    const Fail f = std::exchange(fail, Fail::None);
    if (f == Fail::File) throw FileError("disk on fire");
    if (f == Fail::Memory) throw std::bad_alloc();
    return ScriptedPrompter::openFile(owner, request);
  }
};

}  // namespace

class FailureTest : public QObject {
  Q_OBJECT
 private slots:
  void menuAndKeyCommandsReportAndTheProgramGoesOn() {
    Shell s;
    FailingPrompter p;
    p.fail = FailingPrompter::Fail::File;
    // The chooser throws FileError here; the expectations below require one "Command failed."
    // message with a Stop icon, owned by the main frame.
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QCOMPARE(p.texts(), QStringList{"Command failed."});
    QCOMPARE(p.messages.back().icon, ui::MsgIcon::Stop);
    QCOMPARE(p.messages.back().owner, static_cast<QWidget*>(s.frame()));

    p.fail = FailingPrompter::Fail::Memory;
    // Ctrl+O takes the same chooser, which now throws std::bad_alloc; the memory message must come
    // with an Exclamation icon and be system-modal.
    QTest::keyClick(s.frame(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(p.texts().last(), QStringLiteral("Insufficient memory to perform operation."));
    QCOMPARE(p.messages.back().icon, ui::MsgIcon::Exclamation);
    QVERIFY(p.messages.back().systemModal);

    // The same commands work afterwards.
    const auto league = s.config / "player01.lge";
    fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(2)));
    p.files = {QString::fromStdString(league.string())};
    QVERIFY(menuCommand(s.frame(), Qt::Key_F, Qt::Key_O));
    QVERIFY(s.doc().IsFileOpen());
    // Still two messages: the successful open adds none of its own.
    QCOMPARE(p.messages.size(), size_t(2));
  }

  void aFailedCloseAtTheEndIsReportedAndTheSettingsAreKept() {
    // Does the real close, so the descriptor is released, and then reports failure with EIO.
    struct FailingClose : SystemCalls {
      int close(int fd) override {
        SystemCalls::close(fd);
        errno = EIO;
        return -1;
      }
    } failingClose;
    Shell s;
    test::ScriptedPrompter p;
    const auto league = s.config / "player01.lge";
    fixtures::writeFile(league, fixtures::leagueBytes(fixtures::sampleLeague(2)));
    s.app->GetSettings().addRecentFile("/leagues/a.lge");
    QVERIFY(s.doc().OpenPlayerFile(league.string()));
    // Installed only after the league is open, so only the close during shutdown sees the failure.
    SystemCallsOverride installed(failingClose);
    // Closing the frame closes the league; the failing close must give one internal error, leave
    // no file open and still save the recent list.
    s.frame()->close();
    QCOMPARE(p.texts(), QStringList{"Internal application error."});
    QVERIFY(!s.doc().IsFileOpen());
    QVERIFY(test::fileText(s.iniPath()).find("File1=/leagues/a.lge") != std::string::npos);
  }

  // A plain button is no menu command, so a FileError escaping its slot is an internal error
  // rather than "Command failed.".
  void whatEscapesAButtonIsAnInternalError() {
    test::ScriptedPrompter p;
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] {
      if (++clicks == 1) throw FileError("short write");
      if (clicks == 2) throw std::bad_alloc();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(p.texts(), QStringList{"Internal application error."});
    QCOMPARE(p.messages.back().icon, ui::MsgIcon::Stop);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(p.texts().last(), QStringLiteral("Insufficient memory to perform operation."));
    // The third click throws nothing: three clicks and still two messages show the program went on
    // and stayed silent.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 3);
    QCOMPARE(p.messages.size(), size_t(2));
  }
};

int main(int argc, char** argv) {
  // The button has no guard of its own, so what whatEscapesAButtonIsAnInternalError expects must
  // come from this application object.
  ui::GuardedApplication app(argc, argv);
  FailureTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "failure_test.moc"
