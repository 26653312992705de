#pragma once
// The main window: menu, accelerator keys, tool bar, status bar and the adjustment form.

#include <QHash>
#include <QMainWindow>
#include <array>
#include <functional>

#include "app/ini_file.h"
#include "app/lock_state.h"
#include "playerfile/tavrolin_doc.h"

class QLabel;
class QKeyEvent;
class QMenu;
class QToolBar;

namespace tav {

class CTavrolinView;
class ChangeHistoryWindow;

// Command numbers of the menu, the keys and the form.
enum Command : int {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_SAVE = 57603,
  ID_FILE_PRINT = 57607,
  ID_FILE_MRU_FILE1 = 57616,  // to 57619: the four recent leagues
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
  ID_PLAYER_FIND = 32776,
  ID_PLAYER_STATISTICS = 32777,
  ID_PLAYER_PREVIEW = 32778,
  ID_PLAYER_HISTORY = 32779,
  ID_PLAYER_UNDO = 32780,
};

inline constexpr const char* kMainTitle = "Tavrolin ";
inline constexpr const char* kReadyText = "Ready";
// The league pane of the status bar while no league is open.
inline constexpr const char* kNoLeagueText = "No league open";

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  // The recent leagues of `settings` fill the File menu, and each league opened joins them.
  CMainFrame(CTavrolinDoc& doc, AppSettings& settings, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CTavrolinDoc& GetActiveDocument() { return m_doc; }
  CTavrolinView* GetView() const { return m_pView; }
  QToolBar* GetToolBar() const { return m_toolBar; }
  QLabel* GetMessagePane() const { return m_messagePane; }
  QLabel* GetIndicator(int i) const { return m_indicators[i]; }  // 0 CAP, 1 NUM, 2 SCRL
  QLabel* GetLeaguePane() const { return m_leaguePane; }
  // The Change History window, once Player/Change History... or Undo Last Change... made it.
  ChangeHistoryWindow* GetHistoryWindow() const { return m_historyWindow; }

  // The action that carries a command, whether from the menu or a key.
  QAction* GetCommandAction(int id);
  // Serves a command; every handler runs under the failure convention.
  void OnCommand(int id, std::function<void()> handler);
  // The command a key of the main window issues, or 0.
  static int CommandForKey(const QKeyEvent& key);

  // The title and the league pane name the open league, or say that none is open; the Change
  // History window follows it.
  void UpdateTitle();
  // The form shows its members again and the window's client area takes its size.
  void InitialUpdate();

  // File/Open and Ctrl+O.
  void OnOpenPlayerFile();
  // A recent league of the File menu (0 the latest), opened as File/Open opens a chosen one.
  void OnOpenRecentFile(int index);
  // What File/Open does once a file is chosen (the file is not open yet): the same rules for
  // the chooser's file, a recent league and the one named on the command line.
  void OpenPlayerFile(const std::string& path);

  // Player/Change History...: the window, modeless; shown again when it is open already.
  void OnChangeHistory();
  // Player/Undo Last Change...: the window's Undo of the latest change, with its question.
  void OnUndoLastChange();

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
  void CreateMenus();
  void CreateBars();
  void UpdateRecentFileMenu();
  // Before another league is chosen; the title says at once that none is open.
  void CloseLeague();
  void FitToForm();
  void ShowPrompt(const QString& prompt);
  // A message in the message pane, whole in its tooltip, until the next prompt takes it over.
  void ShowMessage(const QString& text);
  ChangeHistoryWindow& HistoryWindow();
  void RefreshIndicators(const QKeyEvent* key);
  bool OwnsWidget(QObject* o) const;

  CTavrolinDoc& m_doc;
  AppSettings& m_settings;
  CTavrolinView* m_pView = nullptr;
  QToolBar* m_toolBar = nullptr;
  QLabel* m_messagePane = nullptr;
  QLabel* m_indicators[3] = {};
  QLabel* m_leaguePane = nullptr;
  ChangeHistoryWindow* m_historyWindow = nullptr;
  QMenu* m_fileMenu = nullptr;
  std::array<QAction*, kRecentFileCount> m_recentActions{};
  std::array<QAction*, 2> m_recentSeparators{};  // around the recent leagues, shown with them
  ui::LockState m_locks;
  QHash<int, QAction*> m_actions;
};

}  // namespace tav
