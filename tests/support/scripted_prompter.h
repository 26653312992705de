#pragma once
// A Prompter for widget tests: records every question and answers from a script, so
// that no test waits on a modal loop. Installed for its lifetime.

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/prompter.h"

namespace tav::test {

class ScriptedPrompter : public ui::Prompter {
 public:
  ScriptedPrompter();
  ~ScriptedPrompter() override;

  // Answers for the next message boxes, in order; when none is queued a box answers
  // Ok (or No for a Yes/No box).
  std::deque<ui::MsgAnswer> answers;
  // Answers for the next file choosers; a null QString is Cancel, and so is an empty queue.
  std::deque<QString> files;
  // Answers for the next save choosers, as openFile's.
  std::deque<QString> saveFiles;
  // Answer of the print dialog.
  bool printAnswer = false;
  // Drives a modal dialog of ours: called with the dialog shown (not modal); its
  // return value is the dialog's result. When unset, the dialog is rejected.
  std::function<int(QDialog&)> onDialog;
  // Looks at each message box as it is shown, before it is answered.
  std::function<void(const ui::Message&)> onMessage;

  std::vector<ui::Message> messages;
  std::vector<ui::OpenFileRequest> fileRequests;
  std::vector<ui::SaveFileRequest> saveRequests;
  int printDialogs = 0;
  int dialogs = 0;

  QStringList texts() const;

  ui::MsgAnswer message(const ui::Message& msg) override;
  std::optional<QString> openFile(QWidget* owner, const ui::OpenFileRequest& request) override;
  std::optional<QString> saveFile(QWidget* owner, const ui::SaveFileRequest& request) override;
  bool printDialog(QWidget* owner, QPrinter& printer) override;
  int exec(QDialog& dialog) override;
};

}  // namespace tav::test
