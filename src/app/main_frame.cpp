#include "app/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <array>

#include "adjust/tavrolin_view.h"
#include "changes/change_history_window.h"
#include "ui/change_history.h"
#include "ui/command_guard.h"
#include "ui/path_text.h"
#include "ui/prompter.h"
#include "ui/read_only.h"
#include "playerfile/open_rules.h"
#include "rankings/rankings_command.h"

namespace tav {
namespace {

// The message pane: a text wider than the pane ends in an ellipsis, so that a cut is seen as
// one, and asks for no width of its own, so that a long message never widens the window.
// text() keeps the whole message for screen readers; the tooltip shows it too.
class MessagePane : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
  }
};

struct Accelerator {
  QKeyCombination key;
  int command;
};

// Accelerator table 2, and our Ctrl+F. Edit and pane keys have no handler: in the form's
// fields they do nothing.
const std::array<Accelerator, 15> kAccelerators{{
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
    {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
    {Qt::CTRL | Qt::Key_F, ID_PLAYER_FIND},
}};

const char* const kIndicatorTexts[3] = {"CAP", "NUM", "SCRL"};
const char* const kIndicatorNames[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};

}  // namespace

CMainFrame::CMainFrame(CTavrolinDoc& doc, AppSettings& settings, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_settings(settings) {
  setObjectName(QStringLiteral("CMainFrame"));
  m_pView = new CTavrolinView(m_doc, this);
  setCentralWidget(m_pView);
  CreateMenus();
  CreateBars();

  OnCommand(ID_OPEN_PLAYER_FILE, [this] { OnOpenPlayerFile(); });
  // Ctrl+O opens a league too: an open of anything else would leave the title naming one
  // file while the commands write another.
  OnCommand(ID_FILE_OPEN, [this] { OnOpenPlayerFile(); });
  for (int i = 0; i < kRecentFileCount; ++i) OnCommand(ID_FILE_MRU_FILE1 + i, [this, i] { OnOpenRecentFile(i); });
  OnCommand(ID_PLAYER_RANKINGS, [this] { OnPlayerRankings(this, m_doc); });
  OnCommand(ID_PLAYER_FIND, [this] { OnPlayerFind(this, m_doc); });
  OnCommand(ID_PLAYER_STATISTICS, [this] { OnPlayerStatistics(this, m_doc); });
  OnCommand(ID_PLAYER_PREVIEW, [this] { m_pView->OnPreview(); });
  OnCommand(ID_PLAYER_HISTORY, [this] { OnChangeHistory(); });
  OnCommand(ID_PLAYER_UNDO, [this] { OnUndoLastChange(); });
  OnCommand(ID_APP_EXIT, [this] { close(); });
  OnCommand(ID_FILE_PRINT, [this] { m_pView->OnFilePrint(); });
  // Save: the document has no content of its own and the player file is written in
  // place, so there is nothing to save and no file is ever touched.
  OnCommand(ID_FILE_SAVE, [] {});

  // What a change wrote, and how to take it back, stays in the message pane until the next
  // prompt takes it over.
  connect(&ui::historyNotices(), &ui::HistoryNotices::dropped, this, &CMainFrame::ShowMessage);
  connect(&ui::historyNotices(), &ui::HistoryNotices::written, this, &CMainFrame::ShowMessage);

  UpdateTitle();
  // The main window turns its keys into commands before the focused control sees them.
  qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() { qApp->removeEventFilter(this); }

QAction* CMainFrame::GetCommandAction(int id) {
  QAction*& action = m_actions[id];
  if (!action) {
    action = new QAction(this);
    action->setData(id);
  }
  return action;
}

void CMainFrame::OnCommand(int id, std::function<void()> handler) {
  ui::connectGuarded(GetCommandAction(id), &QAction::triggered, this, ui::CommandOrigin::MenuOrKey,
                     [handler = std::move(handler)](bool) { handler(); });
}

void CMainFrame::CreateMenus() {
  menuBar()->setAccessibleName(QStringLiteral("Menu bar"));
  const auto item = [this](QMenu* menu, int id, const QString& text, const QString& prompt) {
    QAction* action = GetCommandAction(id);
    action->setText(text);
    action->setStatusTip(prompt);
    menu->addAction(action);
  };

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  m_fileMenu = file;
  file->setSeparatorsCollapsible(false);
  file->addSeparator();
  item(file, ID_OPEN_PLAYER_FILE, QStringLiteral("&Open"), QStringLiteral("open a file"));
  m_recentSeparators[0] = file->addSeparator();
  for (int i = 0; i < kRecentFileCount; ++i) m_recentActions[static_cast<std::size_t>(i)] = GetCommandAction(ID_FILE_MRU_FILE1 + i);
  m_recentSeparators[1] = file->addSeparator();
  UpdateRecentFileMenu();
  item(file, ID_APP_EXIT, QStringLiteral("E&xit"), QStringLiteral("Quit the application; prompts to save documents"));

  QMenu* player = menuBar()->addMenu(QStringLiteral("&Player"));
  item(player, ID_PLAYER_RANKINGS, QStringLiteral("Rankings"), QString());
  item(player, ID_PLAYER_FIND, QStringLiteral("&Find Player..."),
       QStringLiteral("Find players by any part of their name, and change a rating on a player's card"));
  // Shown beside the item; the key itself is taken before any widget sees it, as the others are.
  GetCommandAction(ID_PLAYER_FIND)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  GetCommandAction(ID_PLAYER_FIND)->setShortcutContext(Qt::WidgetShortcut);
  item(player, ID_PLAYER_STATISTICS, QStringLiteral("&Statistics..."),
       QStringLiteral("How a rating is spread over a position's players, as figures and a chart"));
  player->addSeparator();
  item(player, ID_PLAYER_PREVIEW, QStringLiteral("&Preview..."),
       QStringLiteral("List the ratings that Make Changes would write now, and write them from there"));
  player->addSeparator();
  item(player, ID_PLAYER_HISTORY, QStringLiteral("Change &History..."),
       QStringLiteral("The changes recorded for the league, newest first, with Undo and Redo"));
  // No key: Ctrl+Z undoes nothing in the form's fields, and undoing a whole pass by it would
  // surprise a user who meant to undo his typing.
  item(player, ID_PLAYER_UNDO, QStringLiteral("&Undo Last Change..."),
       QStringLiteral("Give the ratings of the latest change that is not undone their old values back, after asking"));

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  item(help, ID_APP_ABOUT, QStringLiteral("&About Tavrolin..."),
       QStringLiteral("Display program information, version number and copyright"));

  // Back to "Ready" once no menu is open any more.
  for (QMenu* menu : {file, player, help}) {
    menu->setAccessibleName(menu->title().remove(QLatin1Char('&')));
    connect(menu, &QMenu::aboutToHide, this, [this] {
      QTimer::singleShot(0, this, [this] {
        if (!qobject_cast<QMenu*>(QApplication::activePopupWidget())) ShowPrompt(QString());
      });
    });
  }
}

void CMainFrame::CreateBars() {
  // The tool bar shows no button: an empty strip along the top.
  m_toolBar = new QToolBar(QStringLiteral("Toolbar"), this);
  m_toolBar->setObjectName(QStringLiteral("toolBar"));
  m_toolBar->setMovable(false);
  m_toolBar->setFloatable(false);
  m_toolBar->setMinimumHeight(QFontMetrics(font()).height() + 12);
  addToolBar(Qt::TopToolBarArea, m_toolBar);
  // Hidden, as the bar has no buttons to spill over, but a screen reader lists it all the same.
  if (auto* more = m_toolBar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(QStringLiteral("More tool bar buttons"));
  statusBar()->setAccessibleName(QStringLiteral("Status bar"));
  if (auto* grip = statusBar()->findChild<QSizeGrip*>()) grip->setAccessibleName(QStringLiteral("Resize the window"));

  m_messagePane = new MessagePane(QString::fromLatin1(kReadyText));
  m_messagePane->setObjectName(QStringLiteral("messagePane"));
  statusBar()->addWidget(m_messagePane, 1);
  m_leaguePane = new QLabel;
  m_leaguePane->setObjectName(QStringLiteral("leaguePane"));
  m_leaguePane->setAccessibleName(QStringLiteral("Open league"));
  statusBar()->addPermanentWidget(m_leaguePane);
  for (int i = 0; i < 3; ++i) {
    auto* pane = new QLabel;
    pane->setObjectName(QString::fromLatin1(kIndicatorTexts[i]));
    // Named by what it shows, which an empty pane does not say.
    pane->setAccessibleName(QString::fromLatin1(kIndicatorNames[i]));
    pane->setAlignment(Qt::AlignCenter);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 10);
    statusBar()->addPermanentWidget(pane);
    m_indicators[i] = pane;
  }
  RefreshIndicators(nullptr);
}

void CMainFrame::UpdateTitle() {
  const PlayerFile& file = m_doc.GetPlayerFile();
  const QString name = file.isOpen() ? ui::leagueTitle(file.path()) : QString::fromLatin1(kDefaultDocTitle);
  setWindowTitle(QString::fromLatin1(kMainTitle) + QStringLiteral(" - ") + name);

  const QString readOnly = file.isReadOnly() ? QStringLiteral(" (read-only)") : QString();
  const QString none = QString::fromLatin1(kNoLeagueText);
  m_leaguePane->setText(file.isOpen() ? name + readOnly : none);
  // The folder may be long: the whole path in the tooltip.
  const QString whole = ui::fromPath(file.path()) + readOnly;
  m_leaguePane->setToolTip(file.isOpen() ? whole : QString());
  m_leaguePane->setAccessibleDescription(file.isOpen() ? whole : none);
  if (m_historyWindow) m_historyWindow->followLeague();
}

void CMainFrame::UpdateRecentFileMenu() {
  // Unused entries leave the menu rather than hide in it, where a screen reader finds them.
  int shown = 0;
  for (int i = 0; i < kRecentFileCount; ++i) {
    const std::string& path = m_settings.recentFiles[static_cast<std::size_t>(i)];
    QAction* action = m_recentActions[static_cast<std::size_t>(i)];
    m_fileMenu->removeAction(action);
    if (path.empty()) continue;
    m_fileMenu->insertAction(m_recentSeparators[1], action);
    ++shown;
    // The file's name, or its whole path where another recent league has the same name.
    const std::string title = fileTitle(path);
    const bool sameName = std::ranges::count_if(m_settings.recentFiles, [&title](const std::string& other) {
                            return !other.empty() && fileTitle(other) == title;
                          }) > 1;
    QString name = ui::fromPath(sameName ? path : title);
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    action->setText(QStringLiteral("&%1 %2").arg(QString::number(i + 1), name));
    action->setStatusTip(ui::fromPath(path));
  }
  for (QAction* separator : m_recentSeparators) separator->setVisible(shown > 0);
}

void CMainFrame::InitialUpdate() {
  m_pView->OnInitialUpdate();
  FitToForm();
}

void CMainFrame::FitToForm() {
  // Hold the form at its size while the window takes the size the bars need around it.
  const QSize form = m_pView->GetFormSize();
  const QSize oldMin = m_pView->minimumSize();
  m_pView->setMinimumSize(form);
  layout()->activate();
  const QSize fitted = layout()->totalMinimumSize().expandedTo(QSize(form.width(), 0));
  m_pView->setMinimumSize(oldMin);
  layout()->activate();  // the window's own minimum follows the form's again
  // Never larger than the screen's free area, frame included (a large font or scale factor
  // would put the status bar off the screen): the form scrolls instead.
  QSize room = fitted;
  if (const QScreen* s = screen()) {
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {  // not framed yet: allow for a title bar and borders
      const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
      frame = QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
    }
    room = s->availableGeometry().size().shrunkBy(frame);
  }
  // Where the form scrolls one way, its scroll bar takes room the other way too.
  QSize size = fitted.boundedTo(room);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (size.height() < fitted.height()) size.setWidth(std::min(room.width(), size.width() + bar));
  if (size.width() < fitted.width()) size.setHeight(std::min(room.height(), size.height() + bar));
  resize(size);
}

void CMainFrame::ShowPrompt(const QString& prompt) {
  // While a menu is open an item without a prompt leaves the pane empty.
  const bool menuOpen = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
  m_messagePane->setText(prompt.isEmpty() && !menuOpen ? QString::fromLatin1(kReadyText) : prompt);
  m_messagePane->setToolTip(QString());
}

void CMainFrame::ShowMessage(const QString& text) {
  m_messagePane->setText(text);
  // It may name a path and run past the window's edge: whole in the tooltip.
  m_messagePane->setToolTip(text);
}

void CMainFrame::RefreshIndicators(const QKeyEvent* key) {
  if (auto state = ui::queryLockState()) {
    m_locks = *state;
  } else if (key && key->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
    // No word from the window system: follow the lock keys we see.
    if (key->key() == Qt::Key_CapsLock) m_locks.caps = !m_locks.caps;
    if (key->key() == Qt::Key_NumLock) m_locks.num = !m_locks.num;
    if (key->key() == Qt::Key_ScrollLock) m_locks.scroll = !m_locks.scroll;
  }
  const bool on[3] = {m_locks.caps, m_locks.num, m_locks.scroll};
  for (int i = 0; i < 3; ++i) {
    m_indicators[i]->setText(on[i] ? QString::fromLatin1(kIndicatorTexts[i]) : QString());
    m_indicators[i]->setAccessibleDescription(on[i] ? QStringLiteral("on") : QStringLiteral("off"));
  }
}

int CMainFrame::CommandForKey(const QKeyEvent& key) {
  const auto mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QKeyCombination combo(mods, Qt::Key(key.key()));
  for (const auto& a : kAccelerators)
    if (a.key == combo) return a.command;
  return 0;
}

bool CMainFrame::OwnsWidget(QObject* o) const {
  auto* w = qobject_cast<QWidget*>(o);
  return w && w->window() == this;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(e);
      // A key reaches its window once, before it goes to a widget and up the parents.
      if (watched->isWindowType() && e->type() != QEvent::ShortcutOverride &&
          (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock || key->key() == Qt::Key_ScrollLock))
        RefreshIndicators(key);
      if (!OwnsWidget(watched)) break;
      const int command = CommandForKey(*key);
      if (command == 0) break;
      if (e->type() == QEvent::ShortcutOverride) {
        // Claim the key so that it arrives as a key press, which we then take.
        e->accept();
        return true;
      }
      if (e->type() == QEvent::KeyPress) {
        if (QAction* action = m_actions.value(command)) action->trigger();
      }
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, e);
}

bool CMainFrame::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::StatusTip:
      ShowPrompt(static_cast<QStatusTipEvent*>(e)->tip());
      return true;
    case QEvent::WindowActivate:
      RefreshIndicators(nullptr);
      break;
    default:
      break;
  }
  return QMainWindow::event(e);
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  emit closing();
  e->accept();
}

void CMainFrame::OnOpenPlayerFile() {
  // Closed before the chooser, so that Cancel leaves no player file open.
  CloseLeague();

  ui::OpenFileRequest request;
  request.initialName = QStringLiteral("player*.lge");
  request.filterName = QStringLiteral("player files (*.lge) ");
  request.filterPattern = QStringLiteral(" *.lge ");
  request.defaultSuffix = QStringLiteral("lea");
  request.mustExist = false;
  const auto chosen = ui::prompter().openFile(this, request);
  if (!chosen) return;
  OpenPlayerFile(ui::toPath(*chosen));
}

void CMainFrame::OpenPlayerFile(const std::string& path) {
  CTavrolinDoc& doc = GetActiveDocument();
  OpenPrompts prompts;
  prompts.confirmDefaultFile = [this] {
    return ui::showMessage(this, QString::fromLatin1(kAskDefaultFileText.data(), kAskDefaultFileText.size()),
                           ui::MsgButtons::YesNo, ui::MsgIcon::Question) == ui::MsgAnswer::Yes;
  };
  prompts.tellTeamFile = [this] {
    ui::showMessage(this, QString::fromLatin1(kTeamFileText.data(), kTeamFileText.size()), ui::MsgButtons::Ok,
                    ui::MsgIcon::Exclamation);
  };
  prompts.tellCannotOpen = [this, &path](const std::string& why) {
    ui::showMessage(this, QStringLiteral("Cannot open %1: %2").arg(ui::leagueTitle(path), QString::fromLocal8Bit(why)));
  };
  openChosenPlayerFile(doc, path, fileTitle(path), prompts);
  if (doc.IsFileOpen()) {
    m_settings.addRecentFile(path);
    UpdateRecentFileMenu();
  }
  UpdateTitle();
}

void CMainFrame::OnOpenRecentFile(int index) {
  // Copied: opening it reorders the list.
  const std::string path = m_settings.recentFiles.at(static_cast<std::size_t>(index));
  if (path.empty()) return;
  CloseLeague();
  OpenPlayerFile(path);
}

ChangeHistoryWindow& CMainFrame::HistoryWindow() {
  if (!m_historyWindow) m_historyWindow = new ChangeHistoryWindow(m_doc, this);
  return *m_historyWindow;
}

void CMainFrame::OnChangeHistory() {
  if (!ui::requireLeague(this, m_doc)) return;
  const bool first = !m_historyWindow;
  ChangeHistoryWindow& window = HistoryWindow();
  // Beside this window where the screen has room, so that the form and the status bar stay
  // in sight; later where the user left it.
  const QPoint beside = frameGeometry().topRight() + QPoint(8, 0);
  if (first && screen() && screen()->availableGeometry().contains(QRect(beside, window.size())))
    window.move(beside);
  window.show();
  window.raise();
  // Once the menu that asked for it has given the focus back to this window.
  QTimer::singleShot(0, &window, [&window] { window.activateWindow(); });
}

void CMainFrame::OnUndoLastChange() {
  if (!ui::requireLeague(this, m_doc)) return;
  HistoryWindow().undoLatest();
}

void CMainFrame::CloseLeague() {
  if (m_doc.IsFileOpen()) m_doc.ClosePlayerFile();
  UpdateTitle();
}

}  // namespace tav
