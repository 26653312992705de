/*
 * The constructor installs the object as the prompter and the destructor clears it again. Each
 * prompt is first recorded, then answered from the front of its queue, with a fixed answer when
 * the queue is empty. Dialogs are driven through the onDialog callback.
 */
#include "scripted_prompter.h"

#include <QApplication>

namespace tav::test {

ScriptedPrompter::ScriptedPrompter() { ui::setPrompter(this); }
ScriptedPrompter::~ScriptedPrompter() { ui::setPrompter(nullptr); }

QStringList ScriptedPrompter::texts() const {
  QStringList out;
  for (const auto& m : messages) out << m.text;
  return out;
}

ui::MsgAnswer ScriptedPrompter::message(const ui::Message& msg) {
  messages.push_back(msg);
  if (onMessage) onMessage(msg);
  if (!answers.empty()) {
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  // With nothing queued, a Yes/No box is refused and any other box is acknowledged.
  return msg.buttons == ui::MsgButtons::YesNo ? ui::MsgAnswer::No : ui::MsgAnswer::Ok;
}

namespace {

std::optional<QString> next(std::deque<QString>& queue) {
  if (queue.empty()) return std::nullopt;
  const QString f = queue.front();
  queue.pop_front();
  // A queued null string is taken off the queue and acts as Cancel.
  if (f.isNull()) return std::nullopt;
  return f;
}

}  // namespace

std::optional<QString> ScriptedPrompter::openFile(QWidget*, const ui::OpenFileRequest& request) {
  fileRequests.push_back(request);
  return next(files);
}

std::optional<QString> ScriptedPrompter::saveFile(QWidget*, const ui::SaveFileRequest& request) {
  saveRequests.push_back(request);
  return next(saveFiles);
}

bool ScriptedPrompter::printDialog(QWidget*, QPrinter&) {
  ++printDialogs;
  return printAnswer;
}

int ScriptedPrompter::exec(QDialog& dialog) {
  ++dialogs;
  // Without a script the dialog is counted but never shown.
  if (!onDialog) return QDialog::Rejected;
  dialog.show();
  // Lets the pending show and layout events run before the script reaches into the dialog's
  // widgets.
  QApplication::processEvents();
  int result = onDialog(dialog);
  dialog.hide();
  return result;
}

}  // namespace tav::test
