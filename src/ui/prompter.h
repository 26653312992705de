#pragma once
// The one seam through which the program asks the user anything modal: message boxes,
// the file chooser, the print dialog and our own modal dialogs. Tests install a
// Prompter of their own and answer without a modal loop.

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace tav::ui {

// Caption of every message box.
inline constexpr const char* kAppTitle = "Tavrolin Windows Application";

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Default: exclamation for OK boxes, question mark for Yes/No boxes.
enum class MsgIcon { Default, Exclamation, Question, Stop, Information };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct Message {
  QWidget* owner = nullptr;
  QString text;
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::Default;
  bool systemModal = false;
  std::optional<MsgAnswer> defaultAnswer;  // the button Return presses; unset: the first
};

struct OpenFileRequest {
  QString initialName;    // shown in the name field, e.g. "player*.lge"
  QString filterName;     // the file-type entry as shown
  QString filterPattern;  // its pattern
  QString defaultSuffix;  // appended to a typed name without extension; empty for none
  bool mustExist = false;
  QString title;  // empty: the toolkit's own title for an open dialog
};

struct SaveFileRequest {
  QString title;
  QString initialName;  // in the folder the chooser starts in
  // The file types offered, e.g. "SVG image (*.svg)"; a name typed without an extension
  // takes the chosen type's.
  QStringList filters;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual MsgAnswer message(const Message& msg) = 0;
  // The chosen file's full path, or nothing when the user cancelled.
  virtual std::optional<QString> openFile(QWidget* owner, const OpenFileRequest& request) = 0;
  // The full path to save to, once the user has agreed to replace a file that exists, or
  // nothing when he cancelled.
  virtual std::optional<QString> saveFile(QWidget* owner, const SaveFileRequest& request) = 0;
  // The print dialog; true when the user chose to print.
  virtual bool printDialog(QWidget* owner, QPrinter& printer) = 0;
  // Runs one of our modal dialogs and returns its result code.
  virtual int exec(QDialog& dialog) = 0;
};

Prompter& prompter();
// Installs a prompter (tests); nullptr puts back the real one. Not owned.
void setPrompter(Prompter* p);

// The icon a box actually shows when the caller named none.
MsgIcon effectiveIcon(MsgButtons buttons, MsgIcon icon);

MsgAnswer showMessage(QWidget* owner, const QString& text, MsgButtons buttons = MsgButtons::Ok,
                      MsgIcon icon = MsgIcon::Default);

}  // namespace tav::ui
