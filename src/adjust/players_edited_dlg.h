#pragma once
// "Players edited": tells how many players the adjustment pass changed.

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;

namespace tav {

class CPlayersEditedDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPlayersEditedDlg(QWidget* parent = nullptr);

  // The count; wider than 16 bits, since a league can hold more players than that.
  std::int64_t m_playersEdited = 0;

  // Puts m_playersEdited into field 1000 (done when the dialog is shown).
  void ShowForm();
  // Reads field 1000 back by the integer rule; false, after telling the user, when it is none.
  bool ReadForm();

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPushButton* m_ok;
  QLineEdit* m_field;
};

}  // namespace tav
