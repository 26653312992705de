#pragma once
// The application: the one document, the main window, the ini settings and the
// commands the application itself serves (New, Open of any file, About).

#include <QObject>
#include <filesystem>
#include <memory>

#include "app/ini_file.h"

namespace tav {

class CMainFrame;
class CTavrolinDoc;

// Grey dialog boxes and message boxes with black text; the main window keeps the
// system's colours.
void applyDialogColours();

class CTavrolinApp : public QObject {
  Q_OBJECT
 public:
  // The settings live in `ini` (normally the user's Tavrolin.ini).
  explicit CTavrolinApp(std::filesystem::path ini = iniFilePath());
  ~CTavrolinApp() override;

  // Colours, settings, the document and the shown main window. The command line is not
  // looked at.
  bool InitInstance();
  // Writes the settings; done once, when the main window closes.
  void ExitInstance();

  CMainFrame* mainFrame() const { return frame_.get(); }
  CTavrolinDoc& document() const { return *doc_; }
  AppSettings& settings() { return settings_; }

  void OnAppAbout();
  // The document starts anew; the player file stays as it is.
  void OnFileNew();
  // Any existing file becomes the document's title and the head of the recent files;
  // nothing is read from it and the player file stays as it is.
  void OnFileOpen();

 private:
  std::filesystem::path ini_;
  AppSettings settings_;
  bool exited_ = false;
  std::unique_ptr<CTavrolinDoc> doc_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace tav
