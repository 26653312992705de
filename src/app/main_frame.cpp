#include "app/main_frame.h"

#include "adjust/tavrolin_view.h"

namespace tav {

CMainFrame::CMainFrame(CTavrolinDoc& doc, QWidget* parent) : QMainWindow(parent), doc_(doc) {
  view_ = new CTavrolinView(doc_, this);
  setCentralWidget(view_);
  setWindowTitle(QStringLiteral("Tavrolin  - ") + QString::fromLatin1(doc_.m_title.c_str()));
}

void CMainFrame::OnOpenPlayerFile() {}

}  // namespace tav
