#pragma once
// The main window: menu, accelerator keys, tool bar, status bar and the adjustment form.

#include <QMainWindow>

#include "playerfile/tavrolin_doc.h"

namespace tav {

class CTavrolinView;

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit CMainFrame(CTavrolinDoc& doc, QWidget* parent = nullptr);

  CTavrolinDoc& GetActiveDocument() { return doc_; }
  CTavrolinView* view() const { return view_; }

  void OnOpenPlayerFile();

 private:
  CTavrolinDoc& doc_;
  CTavrolinView* view_ = nullptr;
};

}  // namespace tav
