#pragma once
// Player/Statistics: how one rating is spread over the players of a position, as figures and
// as the chart that tavrolin-cli stats draws, and the same rating over every position that
// has it. The figures are counted again whenever a selection changes.

#include <QDialog>
#include <array>

#include "playerfile/player_file.h"
#include "rankings/core/statistics.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSvgWidget;
class QTableWidget;
class QTabWidget;

namespace tav {

class StatisticsDialog : public QDialog {
  Q_OBJECT
 public:
  // Opens on the first position, its first rating and On Team, as Player Ratings does;
  // counts them at once (throws FileError when the league cannot be read).
  StatisticsDialog(const PlayerFile& file, QWidget* owner);

  // The chart as shown and saved.
  QByteArray chartSvg() const;

  // "Save Chart...": asks where, then writes the chart as SVG or PNG by the name's extension.
  void saveChart();

 private:
  void onPositionChange();
  void recount();
  void showFigures();

  const PlayerFile& m_file;
  StatisticsFigures m_figures;

  QComboBox* m_position = nullptr;
  QComboBox* m_rating = nullptr;
  QComboBox* m_category = nullptr;
  QTabWidget* m_views = nullptr;
  std::array<QLineEdit*, 7> m_fields{};  // players, minimum, q1, median, q3, maximum, mean
  QSvgWidget* m_chart = nullptr;
  QTableWidget* m_byPosition = nullptr;
  QPushButton* m_save = nullptr;
};

}  // namespace tav
