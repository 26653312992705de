#include <QIcon>

#include "ui/command_guard.h"
#include "app/tavrolin_app.h"

int main(int argc, char** argv) {
  tav::ui::GuardedApplication qapp(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tavrolin.png")));
  // The command line is not looked at: a file named there is neither opened nor remembered.
  tav::CTavrolinApp app;
  if (!app.InitInstance()) return 1;
  const int rc = QApplication::exec();
  app.ExitInstance();
  return rc;
}
