#pragma once
// The application: the one document, the main window, the ini settings and the
// commands the application itself serves (New, About).

#include <QObject>
#include <filesystem>
#include <memory>

#include "app/ini_file.h"

namespace tav {

class CMainFrame;
class CTavrolinDoc;

class CTavrolinApp : public QObject {
  Q_OBJECT
 public:
  // The settings live in `ini` (normally the user's Tavrolin.ini).
  explicit CTavrolinApp(std::filesystem::path ini = iniFilePath());
  ~CTavrolinApp() override;

  // Colours, settings, the document and the shown main window.
  bool InitInstance();
  // The player file named on the command line, opened as File/Open opens a chosen one; the
  // path may be relative to the current directory.
  void OpenPlayerFileFromCommandLine(const std::string& path);
  // Writes the settings; done once, when the main window closes.
  void ExitInstance();

  CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
  CTavrolinDoc& GetDocument() const { return *m_pDoc; }
  AppSettings& GetSettings() { return m_settings; }

  void OnAppAbout();
  // The form shows its members again and the window fits it; the player file stays as it is.
  void OnFileNew();

 private:
  std::filesystem::path m_iniPath;
  AppSettings m_settings;
  bool m_bExited = false;
  std::unique_ptr<CTavrolinDoc> m_pDoc;
  std::unique_ptr<CMainFrame> m_pMainFrame;
};

}  // namespace tav
