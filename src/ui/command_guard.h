#pragma once
// The one place that reports an error a command did not catch. The command ends where
// the error happened, nothing already written is undone, and the program goes on.

#include <QApplication>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace tav::ui {

enum class CommandOrigin {
  MenuOrKey,  // a menu item or an accelerator key: "Command failed."
  Other,      // a button or any other window message: "Internal application error."
};

inline constexpr const char* kNoMemoryText = "Insufficient memory to perform operation.";
inline constexpr const char* kCommandFailedText = "Command failed.";
inline constexpr const char* kInternalErrorText = "Internal application error.";

// Thrown when the user answers No to a question that a command asks on its way: the
// command ends there, having written nothing, and there is nothing to report.
struct UserDeclined {};

// Runs `command`; returns false when it ended in an error that was then reported, or
// because the user declined.
bool runCommand(QWidget* owner, CommandOrigin origin, const std::function<void()>& command);

// Shows the one message for `error`, owned by `owner`; a change refused before anything was
// written (another program writing the league, a league moved since it was opened, a history
// that cannot be trusted) says why in its own words.
void reportFailure(QWidget* owner, CommandOrigin origin, std::exception_ptr error);

// Connects `signal` to `handler`, run through runCommand, so that no error ever crosses a
// signal: every handler that can fail is connected this way. The connection goes with `owner`.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QWidget* owner, CommandOrigin origin,
                                       Handler handler) {
  return QObject::connect(sender, signal, owner, [owner, origin, handler = std::move(handler)](auto... args) {
    runCommand(owner, origin, [&] { handler(args...); });
  });
}

// The backstop: an error that escapes any event handler is reported as coming from a
// window message ("Internal application error.") and the event loop goes on.
class GuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tav::ui
