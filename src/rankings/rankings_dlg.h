#pragma once
// The Player Ratings dialog: ranks the players of one position by one rating, shows the
// list twenty rows at a time, and writes a rating typed over in a row straight into that
// player's record. What it remembers and decides lives in RankingsState; the dialog copies
// in what its controls hold and draws the rows.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

#include "rankings/core/rankings_state.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWheelEvent;

namespace tav {

class CTavrolinDoc;

class CRankingsDlg : public QDialog {
  Q_OBJECT
 public:
  enum { IDD = 102 };

  // `owner` is the main window; the dialog stands at its top left corner.
  CRankingsDlg(CTavrolinDoc& doc, QWidget* owner);

  // 0 from opening until the first "sort" has finished, 1 afterwards. One for the program.
  static inline int s_listReady = 0;

  void OnSort();
  // Shows entries top .. top + 19 (counted from 1) in the rows, then median and average.
  void ShowRows(std::int64_t top);

  const RankingsState& GetState() const { return m_state; }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // The controls, created in the order Tab visits them.
  void CreateButtons();
  void CreateRows();
  void CreateScrollBar();
  void CreateLists();
  void CreateNumberBoxes();
  void OnInitDialog();
  void ConnectHandlers();
  QRect Units(int x, int y, int w, int h) const;

  void OnPositionChange();
  void OnScrollAction(int action);
  void OnThumbReleased();
  void OnWheel(QWheelEvent& event);
  void ScrollTo(std::int64_t position);
  // The row write-back: writes a rating typed into row `row` (-1: none), which is being
  // left. False when that failed; the failure has then been reported.
  bool WriteBackRow(int row);
  int RatingRowOf(QObject* widget) const;

  CTavrolinDoc* m_pDoc;
  RankingsState m_state;
  std::array<QString, 20> m_positionNames;
  std::array<QString, 20> m_ratingNames;
  bool m_ending = false;        // the last write-back has run; a later loss of focus writes nothing
  bool m_writingBack = false;   // a row's write-back, with the report of its failure, is under way

  QPushButton* m_ok = nullptr;
  QPushButton* m_sort = nullptr;
  std::array<QLineEdit*, kVisibleRows> m_labelEdits{};
  std::array<QLineEdit*, kVisibleRows> m_ratingEdits{};
  QScrollBar* m_scroll = nullptr;
  QComboBox* m_positionList = nullptr;
  QComboBox* m_ratingList = nullptr;
  QComboBox* m_categoryList = nullptr;
  QLineEdit* m_averageEdit = nullptr;
  QLineEdit* m_medianEdit = nullptr;
};

}  // namespace tav
