#include "ui/prompter.h"

#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>

namespace tav::ui {
namespace {

bool hasWildcards(const QString& name) {
  return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// As on the old platform, a pattern ending in ".*" also matches the name without a point:
// "*.*" lists every file.
QStringList platformPatterns(const QString& patterns) {
  QStringList out;
  for (const QString& p : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    out << p;
    if (p.endsWith(QLatin1String(".*")) && p.size() > 2) out << p.chopped(2);
  }
  return out;
}

// The chooser keeps its history and view through QSettings, in a QtProject.conf beside the
// program's ini file (and shared with every other Qt program). Those settings are pointed at
// a place where no file can be made, below a device, so that they are neither read nor
// written: the ini file stays the program's only configuration file. The program keeps no
// QSettings of its own.
void keepNoChooserSettings() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

// As on the old platform: a name with wildcards, typed or given at the start, lists the
// files it matches instead of being taken as the chosen file.
class ChooserDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void listMatching(const QString& pattern) {
    if (auto* model = findChild<QFileSystemModel*>()) model->setNameFilters(platformPatterns(pattern));
  }

  void accept() override {
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name && hasWildcards(name->text()) && !name->text().contains(QLatin1Char('/'))) {
      listMatching(name->text().trimmed());
      return;
    }
    QFileDialog::accept();
  }
};

class RealPrompter final : public Prompter {
 public:
  MsgAnswer message(const Message& msg) override {
    QMessageBox box(msg.owner);
    box.setWindowTitle(QString::fromLatin1(kAppTitle));
    box.setText(msg.text);
    switch (effectiveIcon(msg.buttons, msg.icon)) {
      case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
      case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
      case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
      case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
      case MsgIcon::Default: break;
    }
    switch (msg.buttons) {
      case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
      case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
      case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
      case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (msg.defaultAnswer) {
      switch (*msg.defaultAnswer) {
        case MsgAnswer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
        case MsgAnswer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
        case MsgAnswer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
        case MsgAnswer::No: box.setDefaultButton(QMessageBox::No); break;
      }
    }
    if (msg.systemModal) box.setWindowModality(Qt::ApplicationModal);
    switch (box.exec()) {
      case QMessageBox::Yes: return MsgAnswer::Yes;
      case QMessageBox::No: return MsgAnswer::No;
      case QMessageBox::Ok: return MsgAnswer::Ok;
      default: return msg.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
  }

  std::optional<QString> openFile(QWidget* owner, const OpenFileRequest& request) override {
    keepNoChooserSettings();
    // Our own dialog rather than the desktop's, so that it takes the program's dialog colours.
    ChooserDialog dialog(owner, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // It chooses a file and changes none: no deleting, renaming or new folders, which could
    // even remove the open player file.
    dialog.setOption(QFileDialog::ReadOnly);
    if (auto* newFolder = dialog.findChild<QWidget*>(QStringLiteral("newFolderButton"))) newFolder->hide();
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(request.filterName + "(" + platformPatterns(request.filterPattern).join(QLatin1Char(' ')) + ")");
    // Qt trims the entry's name; show it as given, blanks and all.
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); types && types->count() == 1)
      types->setItemText(0, request.filterName);
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.initialName);
    if (hasWildcards(request.initialName)) dialog.listMatching(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
  }

  std::optional<QString> saveFile(QWidget* owner, const SaveFileRequest& request) override {
    keepNoChooserSettings();
    QFileDialog dialog(owner, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    // A name typed without an extension takes the chosen type's.
    const auto suffixOf = [](const QString& filter) {
      const qsizetype star = filter.indexOf(QLatin1String("*."));
      return star < 0 ? QString() : filter.mid(star + 2).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(' '), 0, 0);
    };
    if (!request.filters.isEmpty()) dialog.setDefaultSuffix(suffixOf(request.filters.constFirst()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
  }

  bool printDialog(QWidget* owner, QPrinter& printer) override {
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
  }

  int exec(QDialog& dialog) override { return dialog.exec(); }
};

RealPrompter& realPrompter() {
  static RealPrompter real;
  return real;
}

Prompter* g_prompter = nullptr;

}  // namespace

Prompter& prompter() { return g_prompter ? *g_prompter : realPrompter(); }

void setPrompter(Prompter* p) { g_prompter = p; }

MsgIcon effectiveIcon(MsgButtons buttons, MsgIcon icon) {
  if (icon != MsgIcon::Default) return icon;
  return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgIcon::Question
                                                                              : MsgIcon::Exclamation;
}

MsgAnswer showMessage(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon) {
  return prompter().message(Message{owner, text, buttons, icon, false, {}});
}

}  // namespace tav::ui
