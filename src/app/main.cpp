/*
 * Reads the command line before Qt starts, and ends at once after --help, --version or bad usage.
 * It then builds the guarded application and takes the window icon from every file under the
 * :/icon resource folder. Last, it starts the app and opens the named player file.
 */
#include <QDir>
#include <QIcon>
#include <iostream>

#include "app/command_line.h"
#include "app/tavrolin_app.h"
#include "ui/command_guard.h"

int main(int argc, char** argv) {
  const tav::StartOptions options = tav::parseCommandLine({argv + 1, argv + argc}, std::cout, std::cerr);
  if (options.exitStatus) return *options.exitStatus;

  // Qt is shown none of the user's arguments, so that its own options take no effect.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  tav::ui::GuardedApplication qapp(qtArgc, qtArgv);
  QGuiApplication::setDesktopFileName(QStringLiteral(TAVROLIN_APP_ID));
  QIcon icon;
  for (const QFileInfo& size : QDir(QStringLiteral(":/icon")).entryInfoList(QDir::Files)) icon.addFile(size.filePath());
  QApplication::setWindowIcon(icon);

  tav::CTavrolinApp app;
  if (!app.InitInstance()) return 1;
  if (options.playerFile) app.OpenPlayerFileFromCommandLine(*options.playerFile);
  const int rc = QApplication::exec();
  // This runs after the event loop has ended, whatever exec returned.
  app.ExitInstance();
  return rc;
}
