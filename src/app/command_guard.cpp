/*
 * Runs a command and turns any exception it throws into a message box owned by `owner`; the result
 * tells whether the command finished.
 */
#include "app/command_guard.h"

#include <new>

#include "app/prompter.h"

namespace tav::ui {

bool runCommand(QWidget* owner, CommandOrigin origin, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (const std::bad_alloc&) {
    prompter().message(Message{owner, QString::fromLatin1(kNoMemoryText), MsgButtons::Ok,
                               MsgIcon::Exclamation, true});
  } catch (...) {
    // Menu or key commands get the command-failed text; every other origin gets the internal-error
    // text.
    const char* text = origin == CommandOrigin::MenuOrKey ? kCommandFailedText : kInternalErrorText;
    prompter().message(Message{owner, QString::fromLatin1(text), MsgButtons::Ok, MsgIcon::Stop, false});
  }
  return false;
}

}  // namespace tav::ui
