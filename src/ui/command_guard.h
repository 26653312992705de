#pragma once
// The one place that reports an error a command did not catch. The command ends where
// the error happened, nothing already written is undone, and the program goes on.

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace tav::ui {

enum class CommandOrigin {
  MenuOrKey,  // a menu item or an accelerator key: "Command failed."
  Other,      // a button or any other window message: "Internal application error."
};

inline constexpr const char* kNoMemoryText = "Insufficient memory to perform operation.";
inline constexpr const char* kCommandFailedText = "Command failed.";
inline constexpr const char* kInternalErrorText = "Internal application error.";

// Runs `command`; returns false when it ended in an error that was then reported.
bool runCommand(QWidget* owner, CommandOrigin origin, const std::function<void()>& command);

// Shows the one message for `error`, owned by `owner`.
void reportFailure(QWidget* owner, CommandOrigin origin, std::exception_ptr error);

// The backstop: an error that escapes any event handler is reported as coming from a
// window message ("Internal application error.") and the event loop goes on.
class GuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tav::ui
