#pragma once
// Help/About: who made the program and which version it is.

#include <QDialog>

namespace tav {

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  enum { IDD = 100 };
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace tav
