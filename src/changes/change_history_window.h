#pragma once
// Player/Change History...: the open league's changes newest first, modeless beside the main
// window, with Undo and Redo by the command line's rules. It follows changes made anywhere,
// in this program or by tavrolin-cli in a terminal, by watching the history file and the
// league. What it decides lives in history_state.h; the window shows it.

#include <QDialog>

#include "history/history_state.h"
#include "playerfile/tavrolin_doc.h"

class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace tav {

class ChangesModel;
class RatedChangesModel;

class ChangeHistoryWindow : public QDialog {
  Q_OBJECT
 public:
  ChangeHistoryWindow(CTavrolinDoc& doc, QWidget* owner);
  ~ChangeHistoryWindow() override;

  const HistoryState& state() const { return m_state; }

  // Shows the history of the league open now, or that none is open.
  void followLeague();
  // Player/Undo Last Change...: Undo of the latest change, whatever is chosen, with its
  // question. The window shows itself when ratings in the way refuse the undo.
  void undoLatest();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Hidden, it follows nothing: shown again, it reads what happened meanwhile.
  void showEvent(QShowEvent* event) override;

 private:
  // Reads the history and the league anew and draws them.
  void refresh();
  void draw();
  void choose();
  // Asks, then does Undo (of the latest when `latest`) or Redo. False when it was refused or
  // not asked for: nothing was written.
  bool step(bool redo, bool latest);
  // Watches the history file, its folder (to see it made or written anew) and the league.
  void watch();

  CTavrolinDoc& m_doc;
  HistoryState m_state;

  QLabel* m_summary = nullptr;
  ChangesModel* m_changesModel = nullptr;
  QTableView* m_changes = nullptr;
  QLabel* m_detail = nullptr;
  RatedChangesModel* m_ratingsModel = nullptr;
  QTableView* m_ratings = nullptr;
  QPushButton* m_undo = nullptr;
  QPushButton* m_redo = nullptr;
  QFileSystemWatcher* m_watcher = nullptr;
  QTimer* m_settle = nullptr;  // one reading for a burst of writes
};

}  // namespace tav
