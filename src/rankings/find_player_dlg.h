#pragma once
// Player/Find Player... (Ctrl+F): the players whose name holds what is typed, found as it is
// typed, and the card of the one chosen, with his twenty ratings under the names of his
// position. A rating typed over on the card is written when its field is left, as in Player
// Ratings. What the dialog decides lives in player_finder.h; the dialog shows it.

#include <QDialog>
#include <array>
#include <vector>

#include "playerfile/player_file.h"
#include "rankings/core/player_finder.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tav {

class FoundPlayersModel;

class FindPlayerDialog : public QDialog {
  Q_OBJECT
 public:
  FindPlayerDialog(PlayerFile& file, QWidget* owner);
  ~FindPlayerDialog() override;

  const std::vector<FoundPlayer>& found() const;
  const PlayerCard& card() const { return m_card; }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void search();
  void showCard();
  // The card's rating field `slot` is being left: writes a rating typed there. False when
  // that failed; the failure has then been reported.
  bool writeBack(int slot);
  int slotOf(QObject* widget) const;

  PlayerFile& m_file;
  PlayerCard m_card;
  bool m_writingBack = false;  // a write-back, with the report of its failure, is under way
  bool m_ending = false;       // the last write-back has run

  QLineEdit* m_name = nullptr;
  QLabel* m_foundText = nullptr;
  FoundPlayersModel* m_model = nullptr;
  QTableView* m_matches = nullptr;
  QLabel* m_who = nullptr;
  QLabel* m_facts = nullptr;
  std::array<QLabel*, kRatingCount> m_ratingNames{};
  std::array<QLineEdit*, kRatingCount> m_ratings{};
};

}  // namespace tav
