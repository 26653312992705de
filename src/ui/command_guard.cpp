/*
 * Routes every error a command leaves uncaught to one message box: runCommand and
 * GuardedApplication::notify both catch everything and hand the exception to reportFailure, which
 * rethrows it to choose the message by its type.
 */
#include "ui/command_guard.h"

#include <QWidget>
#include <new>

#include "history/history.h"
#include "playerfile/player_file.h"
#include "ui/prompter.h"

namespace tav::ui {

void reportFailure(QWidget* owner, CommandOrigin origin, std::exception_ptr error) {
  try {
    // Rethrowing lets the catch clauses below sort the error by type; a UserDeclined shows
    // nothing, and any type not listed gets the generic text of its origin.
    std::rethrow_exception(error);
  } catch (const UserDeclined&) {
    // The user chose this end; nothing went wrong.
  } catch (const ChangeRefused& e) {
    // Refused with nothing written, for a reason the user can act on: said in its own words.
    prompter().message(Message{owner, QString::fromLocal8Bit(e.what()), MsgButtons::Ok, MsgIcon::Stop, false, {}});
  } catch (const HistoryUntrusted& e) {
    prompter().message(Message{owner, QStringLiteral("Nothing was written: %1.").arg(QString::fromLocal8Bit(e.what())),
                               MsgButtons::Ok, MsgIcon::Stop, false, {}});
  } catch (const std::bad_alloc&) {
    prompter().message(Message{owner, QString::fromLatin1(kNoMemoryText), MsgButtons::Ok,
                               MsgIcon::Exclamation, true, {}});
  } catch (...) {
    const char* text = origin == CommandOrigin::MenuOrKey ? kCommandFailedText : kInternalErrorText;
    prompter().message(Message{owner, QString::fromLatin1(text), MsgButtons::Ok, MsgIcon::Stop, false, {}});
  }
}

bool runCommand(QWidget* owner, CommandOrigin origin, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (...) {
    reportFailure(owner, origin, std::current_exception());
  }
  // A UserDeclined also lands here and returns false, although no message was shown.
  return false;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    reportFailure(owner, CommandOrigin::Other, std::current_exception());
    // Returning true marks the event as handled, so the event loop goes on with the next one.
    return true;
  }
}

}  // namespace tav::ui
