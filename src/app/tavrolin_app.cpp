#include "app/tavrolin_app.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPalette>

#include "app/about_dlg.h"
#include "app/main_frame.h"
#include "app/prompter.h"
#include "playerfile/tavrolin_doc.h"

namespace tav {

void applyDialogColours() {
  QPalette grey = QApplication::palette();
  const QColor background(192, 192, 192);
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    for (auto role : {QPalette::Window, QPalette::Button}) grey.setColor(group, role, background);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) grey.setColor(group, role, Qt::black);
  }
  grey.setColor(QPalette::Disabled, QPalette::Window, background);
  grey.setColor(QPalette::Disabled, QPalette::Button, background);
  // Greyed text, but dark enough to read: the ranked names in the Player Ratings list are
  // disabled edits, and the style's pale grey all but vanishes there.
  const QColor greyedText(96, 96, 96);
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    grey.setColor(QPalette::Disabled, role, greyedText);
  // Every dialog class inherits QDialog: message boxes, file and print dialogs included.
  QApplication::setPalette(grey, "QDialog");
}

CTavrolinApp::CTavrolinApp(std::filesystem::path ini) : ini_(std::move(ini)) {}

CTavrolinApp::~CTavrolinApp() = default;

bool CTavrolinApp::InitInstance() {
  applyDialogColours();
  settings_ = loadSettings(ini_);

  doc_ = std::make_unique<CTavrolinDoc>();
  frame_ = std::make_unique<CMainFrame>(*doc_);
  frame_->onCommand(ID_FILE_NEW, [this] { OnFileNew(); });
  frame_->onCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
  frame_->onCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
  connect(frame_.get(), &CMainFrame::closing, this, [this] {
    // The document goes with the window, and with it the player file.
    doc_->closePlayerFile();
    ExitInstance();
  });

  OnFileNew();
  frame_->move(0, 0);
  frame_->show();
  return true;
}

void CTavrolinApp::ExitInstance() {
  if (exited_) return;
  exited_ = true;
  saveSettings(ini_, settings_);
}

void CTavrolinApp::OnAppAbout() {
  CAboutDlg dialog(frame_.get());
  ui::prompter().exec(dialog);
}

void CTavrolinApp::OnFileNew() {
  doc_->m_title = kDefaultDocTitle;
  doc_->m_pathName.clear();
  frame_->updateTitle();
  frame_->initialUpdate();
}

void CTavrolinApp::OnFileOpen() {
  ui::OpenFileRequest request;
  request.title = QStringLiteral("File Open");
  request.filterName = QStringLiteral("All Files (*.*)");
  request.filterPattern = QStringLiteral("*.*");
  request.mustExist = true;
  const auto chosen = ui::prompter().openFile(frame_.get(), request);
  if (!chosen) return;

  // The document reads nothing, but the file has to open for reading all the same.
  QFile file(*chosen);
  if (!QFileInfo(*chosen).isFile() || !file.open(QIODevice::ReadOnly)) {
    ui::showMessage(frame_.get(), QStringLiteral("Failed to open document."));
    return;
  }
  file.close();

  const std::string path = QFile::encodeName(QFileInfo(*chosen).absoluteFilePath()).toStdString();
  doc_->m_pathName = path;
  doc_->m_title = QFile::encodeName(QFileInfo(*chosen).fileName()).toStdString();
  settings_.addRecentFile(path);
  frame_->updateTitle();
  frame_->initialUpdate();
}

}  // namespace tav
