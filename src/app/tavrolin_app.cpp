#include "app/tavrolin_app.h"

#include <QApplication>
#include <QDialog>
#include <iostream>

#include "app/about_dlg.h"
#include "app/main_frame.h"
#include "app/termination.h"
#include "ui/command_guard.h"
#include "ui/dialog_colours.h"
#include "ui/prompter.h"
#include "playerfile/tavrolin_doc.h"

namespace tav {

CTavrolinApp::CTavrolinApp(std::filesystem::path ini) : m_iniPath(std::move(ini)) {}

CTavrolinApp::~CTavrolinApp() = default;

bool CTavrolinApp::InitInstance() {
  ui::applyDialogColours();
  std::string ignoredBecause;
  m_settings = loadSettings(m_iniPath, &ignoredBecause);
  if (!ignoredBecause.empty()) std::cerr << "Tavrolin: " << ignoredBecause << '\n';

  m_pDoc = std::make_unique<CTavrolinDoc>();
  m_pMainFrame = std::make_unique<CMainFrame>(*m_pDoc, m_settings);
  m_pMainFrame->OnCommand(ID_FILE_NEW, [this] { OnFileNew(); });
  m_pMainFrame->OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
  ui::connectGuarded(m_pMainFrame.get(), &CMainFrame::closing, m_pMainFrame.get(), ui::CommandOrigin::Other, [this] {
    // The document goes with the window, and with it the player file. The settings are
    // saved first, so that a failure to close, which is reported, cannot lose them.
    ExitInstance();
    m_pDoc->ClosePlayerFile();
  });

  // Logging out ends the program as File/Exit does: a dialog in front ends as its close
  // box would end it (a rating typed in Player Ratings is written), then the main window closes.
  onTermination(m_pMainFrame.get(), [this] {
    QDialog* last = nullptr;
    while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      if (dialog == last) break;  // it would not go
      last = dialog;
      dialog->reject();
    }
    m_pMainFrame->close();
  });

  OnFileNew();
  m_pMainFrame->move(0, 0);
  m_pMainFrame->show();
  return true;
}

void CTavrolinApp::OpenPlayerFileFromCommandLine(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  ui::runCommand(m_pMainFrame.get(), ui::CommandOrigin::Other,
                 [&] { m_pMainFrame->OpenPlayerFile(ec ? path : full.string()); });
}

void CTavrolinApp::ExitInstance() {
  if (m_bExited) return;
  m_bExited = true;
  saveSettings(m_iniPath, m_settings);
}

void CTavrolinApp::OnAppAbout() {
  CAboutDlg dialog(m_pMainFrame.get());
  ui::prompter().exec(dialog);
}

void CTavrolinApp::OnFileNew() { m_pMainFrame->InitialUpdate(); }

}  // namespace tav
