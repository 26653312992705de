#pragma once
// The main window: menu, accelerator keys, tool bar, status bar and the adjustment form.

#include <QHash>
#include <QMainWindow>
#include <functional>

#include "app/lock_state.h"
#include "playerfile/tavrolin_doc.h"

class QLabel;
class QKeyEvent;
class QMenu;
class QToolBar;

namespace tav {

class CTavrolinView;

// Command numbers of the menu, the keys and the form.
enum Command : int {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_PRINT = 57607,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_UNDO = 57643,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_NEXT_PANE = 57680,
  ID_PREV_PANE = 57681,
  ID_OPEN_PLAYER_FILE = 32774,
  ID_PLAYER_RANKINGS = 32775,
};

inline constexpr const char* kMainTitle = "Tavrolin ";
inline constexpr const char* kReadyText = "Ready";

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit CMainFrame(CTavrolinDoc& doc, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CTavrolinDoc& GetActiveDocument() { return doc_; }
  CTavrolinView* view() const { return view_; }
  QToolBar* toolBar() const { return m_toolBar; }
  QLabel* messagePane() const { return messagePane_; }
  QLabel* indicator(int i) const { return indicators_[i]; }  // 0 CAP, 1 NUM, 2 SCRL

  // The action that carries a command, whether from the menu or a key.
  QAction* commandAction(int id);
  // Serves a command; every handler runs under the failure convention.
  void onCommand(int id, std::function<void()> handler);
  // The command a key of the main window issues, or 0.
  static int commandForKey(const QKeyEvent& key);

  // The title follows the document's title.
  void updateTitle();
  // The form shows its members again and the window's client area takes its size.
  void initialUpdate();

  void OnOpenPlayerFile();

 signals:
  // The window is closing: the end of the program.
  void closing();

 protected:
  bool event(QEvent* e) override;
  // No menu of bars to switch on and off: the program offers no such switches.
  QMenu* createPopupMenu() override { return nullptr; }
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void createMenus();
  void createBars();
  void fitToForm();
  void showPrompt(const QString& prompt);
  void refreshIndicators(const QKeyEvent* key);
  bool ownsWidget(QObject* o) const;

  CTavrolinDoc& doc_;
  CTavrolinView* view_ = nullptr;
  QToolBar* m_toolBar = nullptr;
  QLabel* messagePane_ = nullptr;
  QLabel* indicators_[3] = {};
  ui::LockState locks_;
  QHash<int, QAction*> actions_;
};

}  // namespace tav
