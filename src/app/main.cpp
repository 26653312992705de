#include <QApplication>

#include "app/main_frame.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tav::CTavrolinDoc doc;
  tav::CMainFrame frame(doc);
  frame.show();
  return QApplication::exec();
}
