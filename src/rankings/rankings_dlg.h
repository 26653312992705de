#pragma once
// The Player Ratings dialog: ranks the players of one position by one rating, shows the
// list twenty rows at a time, and writes a rating typed over in a row straight into that
// player's record.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

#include "rankings/core/ranking.h"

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
  // Writes `typed`, held within 20..99, into slot m_ratingSel of the record at `index`.
  void WriteRating(std::uint32_t index, unsigned typed);

  std::int64_t entryCount() const { return static_cast<std::int64_t>(m_ranking.entries.size()); }
  std::int64_t topRow() const { return m_topRow; }
  std::int64_t maxTop() const { return m_maxTop; }
  int ratingSel() const { return m_ratingSel; }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QRect units(int x, int y, int w, int h) const;
  void OnPositionChange();
  void OnScrollAction(int action);
  void OnThumbReleased();
  void wheelLine(QWheelEvent& event);
  void scrollTo(int position);
  void OnRowKillFocus(int row);
  int ratingRowOf(QObject* widget) const;

  CTavrolinDoc* m_pDoc;
  Ranking m_ranking;            // ranks 1..n at entries[0..n-1]
  std::int64_t m_maxTop = 100;  // wide: a list of more than 32,767 players scrolls too
  std::int64_t m_topRow = 0;
  int m_positionSel = 0;
  int m_ratingSel = 0;
  int m_categorySel = 0;
  std::array<QString, 20> m_positionNames;
  std::array<QString, 20> m_ratingNames;
  bool m_ending = false;  // the last write-back has run; a later loss of focus writes nothing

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
