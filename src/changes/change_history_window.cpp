/*
 * Shows the open league's change history in two table views whose models only point at the
 * HistoryState the window owns, so every draw resets them and they must be cleared before that
 * state goes. Readings come from the file watcher and the program's own history notices, gathered
 * by a 50 ms single-shot timer into one refresh: renew the watch, load the state, then draw.
 * Choosing a row goes through choose to the state and back to draw. Undo and Redo go through step,
 * which refreshes, asks, runs the state's step and draws the result.
 */
#include "changes/change_history_window.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "ui/change_history.h"
#include "ui/command_guard.h"
#include "ui/path_text.h"
#include "ui/prompter.h"
#include "ui/read_only.h"
#include "ui/row_list.h"
#include "ui/screen_fit.h"

namespace tav {
namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString qtext(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The changes, newest first: id, time, source, what, players, ratings, undone.
class ChangesModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Only the pointer is kept; the reset makes every view read rows and cells again, so the caller
  // keeps the state alive or sets null.
  void setState(const HistoryState* state) {
    beginResetModel();
    m_state = state;
    endResetModel();
  }

  // A flat table: child indexes and a missing state both give no rows.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() || !m_state ? 0 : static_cast<int>(m_state->changes().size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 7; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || !m_state) return {};
    // The view's row is the position in changes(), so the list keeps the state's order.
    const HistoryState::Change& c = m_state->changes()[static_cast<std::size_t>(index.row())];
    // Id, players and ratings (columns 0, 4, 5) pass true to cellAlignment; the text columns pass
    // false.
    if (role == Qt::TextAlignmentRole) return ui::cellAlignment(index.column() == 0 || index.column() == 4 || index.column() == 5);
    // Recorded in UTC; shown in the user's own time, the recorded text beside it.
    if (role == Qt::ToolTipRole && index.column() == 1) return qtext(c.time);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case 0: return QString::number(c.id);
      case 1: {
        // A time that does not parse as ISO is shown as recorded rather than as an empty cell.
        const QDateTime time = QDateTime::fromString(qtext(c.time), Qt::ISODate);
        return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : qtext(c.time);
      }
      case 2: return qtext(c.source);
      case 3: return qtext(c.what);
      case 4: return QString::number(c.players);
      case 5: return QString::number(c.ratings);
      // Column 6, and any column past it, is the undone flag.
      default: return c.undone ? QStringLiteral("yes") : QStringLiteral("no");
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // The labels follow the column numbers used in data.
    return ui::rowListHeader({"Id", "Time", "Source", "What", "Players", "Ratings", "Undone"}, section, orientation, role);
  }

 private:
  const HistoryState* m_state = nullptr;
};

// Ratings of a change: record, name, position, rating, old, new, and the value now.
class RatedChangesModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // As setState: the rows are borrowed and must outlive the model or be replaced by null.
  void setRows(const RatedChanges* rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() || !m_rows ? 0 : static_cast<int>(m_rows->size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 7; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || !m_rows) return {};
    // Record and the three values (columns 0 and 4 to 6) pass true to cellAlignment.
    if (role == Qt::TextAlignmentRole) return ui::cellAlignment(index.column() == 0 || index.column() >= 4);
    if (role != Qt::DisplayRole) return {};
    const RatedChanges::Row r = m_rows->row(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
      case 0: return QString::number(r.record);
      case 1: return qtext(r.name);
      case 2: return qtext(r.position);
      case 3: return qtext(r.rating);
      case 4: return QString::number(r.oldValue);
      case 5: return QString::number(r.newValue);
      // No current value shows as "gone".
      default: return r.now ? QString::number(*r.now) : QStringLiteral("gone");
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    return ui::rowListHeader({"Record", "Name", "Position", "Rating", "Old", "New", "Now"}, section, orientation, role);
  }

 private:
  const RatedChanges* m_rows = nullptr;
};

// Parts are built first, then the watcher and connections, and only then does followLeague read
// the history, so the first draw finds every widget in place.
ChangeHistoryWindow::ChangeHistoryWindow(CTavrolinDoc& doc, QWidget* owner) : QDialog(owner), m_doc(doc) {
  setObjectName(QStringLiteral("ChangeHistoryWindow"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);

  m_summary = new QLabel(this);  // read out by its text
  m_summary->setObjectName(QStringLiteral("summary"));
  layout->addWidget(m_summary);
  m_changesModel = new ChangesModel(this);
  m_changes = new QTableView(this);
  m_changes->setModel(m_changesModel);
  ui::makeRowList(m_changes, QStringLiteral("Changes"));
  // The What column takes the width the others leave.
  m_changes->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  // Six text lines at least, so some changes stay visible however small the window gets.
  m_changes->setMinimumHeight(m_changes->fontMetrics().height() * 6);
  // The window filters this list's key presses; see eventFilter.
  m_changes->installEventFilter(this);
  // Stretch 3 against the ratings' 2: the changes get three fifths of any extra height.
  layout->addWidget(m_changes, 3);

  m_detail = new QLabel(this);
  m_detail->setObjectName(QStringLiteral("detail"));
  m_detail->setWordWrap(true);
  layout->addWidget(m_detail);
  m_ratingsModel = new RatedChangesModel(this);
  m_ratings = new QTableView(this);
  m_ratings->setModel(m_ratingsModel);
  ui::makeRowList(m_ratings, QStringLiteral("Ratings"));
  m_ratings->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  // Five text lines at least for the ratings.
  m_ratings->setMinimumHeight(m_ratings->fontMetrics().height() * 5);
  layout->addWidget(m_ratings, 2);

  auto* buttons = new QHBoxLayout;
  m_undo = new QPushButton(QStringLiteral("&Undo"), this);
  m_redo = new QPushButton(QStringLiteral("&Redo"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  // Return presses only the button that has the focus: an undo never follows a Return meant
  // for something else.
  for (QPushButton* b : {m_undo, m_redo, close}) b->setAutoDefault(false);
  buttons->addWidget(m_undo);
  buttons->addWidget(m_redo);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // The watcher follows the paths that watch() sets.
  m_watcher = new QFileSystemWatcher(this);
  m_settle = new QTimer(this);
  m_settle->setSingleShot(true);
  // The timer is only started when idle, so writes at 0, 10 and 30 ms give one timeout at 50 ms
  // and a single reading.
  m_settle->setInterval(50);
  const auto changed = [this] {
    if (!m_settle->isActive()) m_settle->start();
  };
  connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
  // A change of this program reaches the list at once, also where nothing can be watched.
  connect(&ui::historyNotices(), &ui::HistoryNotices::written, this, changed);

  using ui::CommandOrigin;
  // While hidden the timer does nothing; showEvent reads instead.
  ui::connectGuarded(m_settle, &QTimer::timeout, this, CommandOrigin::Other, [this](auto...) {
    if (isVisible()) refresh();
  });
  // Each change of the list's selection passes the chosen row to the state through choose.
  ui::connectGuarded(m_changes->selectionModel(), &QItemSelectionModel::selectionChanged, this, CommandOrigin::Other,
                     [this](const QItemSelection&, const QItemSelection&) { choose(); });
  // Undo of the chosen change or by the state's own rule; Redo below. Neither is of the latest
  // only.
  ui::connectGuarded(m_undo, &QPushButton::clicked, this, CommandOrigin::Other, [this](bool) { step(false, false); });
  ui::connectGuarded(m_redo, &QPushButton::clicked, this, CommandOrigin::Other, [this](bool) { step(true, false); });
  // reject hides the dialog; it is not destroyed.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  followLeague();
  m_changes->setFocus();
  const QFontMetrics metrics = m_changes->fontMetrics();
  // Asks for about 110 average characters by 34 lines, left to fitToScreen to keep on the screen.
  ui::fitToScreen(this, QSize(metrics.averageCharWidth() * 110, metrics.height() * 34));
}

ChangeHistoryWindow::~ChangeHistoryWindow() {
  // Closing the dialog still moves its widgets about, after the state they show has gone.
  m_changes->selectionModel()->disconnect(this);
  // The models are QObject children, destroyed with QDialog after m_state has gone; null pointers
  // keep any late view query away from it.
  m_changesModel->setState(nullptr);
  m_ratingsModel->setRows(nullptr);
}

void ChangeHistoryWindow::followLeague() {
  // Cleared first, so a change chosen in the former league does not carry over.
  m_state.clear();
  const bool open = m_doc.IsFileOpen();
  setWindowTitle(open ? QStringLiteral("Change History - ") + ui::leagueTitle(m_doc.GetPlayerFile().path())
                      : QStringLiteral("Change History"));
  refresh();
}

// The watch is renewed on every reading, so a history file made since the last reading is followed
// from now on.
void ChangeHistoryWindow::refresh() {
  watch();
  if (m_doc.IsFileOpen())
    m_state.load(m_doc.GetPlayerFile());
  else
    m_state.clear();
  draw();
}

void ChangeHistoryWindow::watch() {
  // Old paths go, so only the current league's paths are followed.
  if (const QStringList files = m_watcher->files(); !files.isEmpty()) m_watcher->removePaths(files);
  if (const QStringList dirs = m_watcher->directories(); !dirs.isEmpty()) m_watcher->removePaths(dirs);
  if (!m_doc.IsFileOpen()) return;
  const std::string& league = m_doc.GetPlayerFile().path();
  QStringList paths{ui::fromPath(league)};
  try {
    // The history, and the nearest folder above it that exists, where it will be made.
    std::filesystem::path at = ChangeHistory(league).path();
    std::error_code error;
    // At most three steps up, stopping at the first folder that exists. If the history exists, it
    // and its folder are added; if only its folder exists, just the folder.
    for (int up = 0; up < 3 && !at.empty(); ++up, at = at.parent_path()) {
      if (!std::filesystem::exists(at, error)) continue;
      paths << ui::fromPath(at.string());
      if (std::filesystem::is_directory(at, error)) break;
    }
  } catch (const HistoryError&) {
    // Without a history there is nothing to follow but the league.
  }
  m_watcher->addPaths(paths);
}

void ChangeHistoryWindow::draw() {
  // The choice, the current row and the scroll position are saved before the model reset loses
  // them.
  const std::optional<std::int64_t> chosen = m_state.chosen();
  // The row the keys stand on and how far the list is scrolled stay across a reading.
  const int currentRow = m_changes->currentIndex().row();
  const int scrolled = m_changes->verticalScrollBar()->value();
  {
    // Blocked, so selecting here does not call choose, which would draw again.
    const QSignalBlocker quiet(m_changes->selectionModel());
    m_changesModel->setState(&m_state);
    const auto& changes = m_state.changes();
    if (chosen) {
      // Found by id, since a new change at the top moves every row down.
      const auto row = std::ranges::find(changes, *chosen, &HistoryState::Change::id) - changes.begin();
      m_changes->selectionModel()->setCurrentIndex(m_changesModel->index(static_cast<int>(row), 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (currentRow >= 0 && static_cast<std::size_t>(currentRow) < changes.size()) {
      // NoUpdate keeps the keys' place without selecting, so no change becomes chosen.
      m_changes->selectionModel()->setCurrentIndex(m_changesModel->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    }
  }
  m_changes->verticalScrollBar()->setValue(scrolled);
  // After a refused step the ratings list shows the ratings in its way instead of the chosen
  // change's ratings.
  m_ratingsModel->setRows(m_state.refused() ? &m_state.conflicts() : &m_state.ratings());

  const QString league = qtext(m_state.league());
  const std::size_t count = m_state.changes().size();
  // First that applies: no league, a problem reading, no changes, or the count, as in "1 change of
  // X, newest first:".
  if (!m_doc.IsFileOpen())
    m_summary->setText(QStringLiteral("No league open."));
  else if (!m_state.problem().empty())
    m_summary->setText(qtext(m_state.problem()));
  else if (count == 0)
    m_summary->setText(QStringLiteral("No change of %1 is recorded yet.").arg(league));
  else
    m_summary->setText(QStringLiteral("%1 %2 of %3, newest first:").arg(count).arg(count == 1 ? "change" : "changes", league));

  const auto undo = m_state.undoStep();
  const auto redo = m_state.redoStep();
  // First that applies: a refused step, the chosen change, what Undo would take, or a plain note.
  if (const auto& refused = m_state.refused()) {
    m_detail->setText(QStringLiteral("Change %1 was not %2: these ratings hold neither their old nor their new value, so "
                                     "nothing was written.")
                          .arg(refused->change)
                          .arg(refused->redo ? QStringLiteral("redone") : QStringLiteral("undone")));
  } else if (chosen) {
    const auto& c = *std::ranges::find(m_state.changes(), *chosen, &HistoryState::Change::id);
    // Change 7, with one rating over two players and undone, reads "Change 7, source: what, 1
    // rating of 2 players (undone)."
    m_detail->setText(QStringLiteral("Change %1, %2: %3, %4 %5 of %6 %7%8.")
                          .arg(c.id)
                          .arg(qtext(c.source), qtext(c.what))
                          .arg(c.ratings)
                          .arg(c.ratings == 1 ? "rating" : "ratings")
                          .arg(c.players)
                          .arg(c.players == 1 ? "player" : "players")
                          .arg(c.undone ? QStringLiteral(" (undone)") : QString()));
  } else if (undo) {
    m_detail->setText(QStringLiteral("No change chosen: Undo takes change %1, the latest that is not undone.").arg(undo->change));
  } else {
    // Empty with no league or a problem, since the summary already says so.
    m_detail->setText(m_doc.IsFileOpen() && m_state.problem().empty() ? QStringLiteral("No change chosen, and none to undo.")
                                                                      : QString());
  }
  // What each button would do, said where a user looks for it, and to a screen reader.
  const auto explain = [](QPushButton* button, const std::optional<HistoryState::Step>& s) {
    // Disabled when the state offers no step; the tooltip is the step's question without its last
    // character.
    button->setEnabled(s.has_value());
    QString what = s ? qtext(s->question()) : QString();
    what.chop(1);  // the question mark
    button->setToolTip(what);
    button->setAccessibleDescription(what);
  };
  explain(m_undo, undo);
  explain(m_redo, redo);
}

void ChangeHistoryWindow::choose() {
  const QModelIndexList rows = m_changes->selectionModel()->selectedRows();
  std::optional<std::int64_t> id;
  // The id is that of the first selected row, or none when nothing is selected.
  if (!rows.isEmpty()) id = m_state.changes().at(static_cast<std::size_t>(rows.first().row())).id;
  // Without a league nothing is chosen and nothing is drawn again.
  if (!m_doc.IsFileOpen()) return;
  m_state.choose(m_doc.GetPlayerFile(), id);
  draw();
}

bool ChangeHistoryWindow::step(bool redo, bool latest) {
  // From the menu the window may be hidden: the questions stand over the main window then.
  QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
  // No league, or a read-only one, stops here with its own message; nothing is asked.
  if (!ui::requireLeague(owner, m_doc)) return false;
  PlayerFile& file = m_doc.GetPlayerFile();
  if (ui::refuseReadOnly(owner, file)) return false;
  // Asked about as the history stands now, which another program may have changed.
  refresh();
  // With `latest`, undoStep is asked for the latest change whatever is chosen.
  const auto s = redo ? m_state.redoStep() : m_state.undoStep(latest);
  // No step: the message says why, and nothing is asked.
  if (!s) {
    ui::showMessage(owner, redo ? QStringLiteral("Nothing to redo: no undo of %1 stands since its latest change.")
                                      .arg(qtext(m_state.league()))
                                : qtext(m_state.nothingToUndo()));
    return false;
  }
  // Any answer but Yes leaves the league as it was.
  if (ui::showMessage(owner, qtext(s->question()), ui::MsgButtons::YesNo, ui::MsgIcon::Question) != ui::MsgAnswer::Yes)
    return false;
  // Refused before anything was written: the history moved on, or cannot take the undo.
  const auto refused = [&](const std::exception& e) {
    // The list is read again, so it shows what stopped the step.
    refresh();
    ui::showMessage(owner, QStringLiteral("Nothing was written: %1.").arg(QString::fromLocal8Bit(e.what())));
    return false;
  };
  UndoResult result;
  try {
    // Only UndoRefused and HistoryError are handled here; any other exception leaves this method.
    result = m_state.run(file, *s);
  } catch (const UndoRefused& e) {
    return refused(e);
  } catch (const HistoryError& e) {
    return refused(e);
  }
  draw();
  // Ratings in the way: the window comes to the front to show them, even when called from the menu
  // while hidden.
  if (!result.conflicts.empty()) {
    show();
    raise();
    activateWindow();
    return false;
  }
  // Three writes, undoing change 12, read "3 ratings changed back by undoing change 12".
  const std::size_t n = result.writes.size();
  ui::tellWritten(QStringLiteral("%1 %2 %3 by %4 change %5")
                      .arg(n)
                      .arg(n == 1 ? "rating" : "ratings")
                      .arg(redo ? "changed again" : "changed back")
                      .arg(redo ? "redoing" : "undoing")
                      .arg(s->change),
                  result.undoId, redo ? ui::TakenBack::ByUndo : ui::TakenBack::ByRedo, result.droppedText);
  return true;
}

void ChangeHistoryWindow::showEvent(QShowEvent* event) {
  // Read before showing, since the timer skips readings while hidden.
  refresh();
  QDialog::showEvent(event);
}

void ChangeHistoryWindow::undoLatest() { step(false, true); }

bool ChangeHistoryWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses on the changes list are looked at; everything else goes on as usual.
  if (watched != m_changes || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (!m_state.chosen()) {
    // With none chosen, the first move of the keys chooses the newest change, not the one
    // after the row that the list's focus stands on.
    if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Home || key == Qt::Key_PageDown ||
        key == Qt::Key_PageUp)
      m_changes->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else if (key == Qt::Key_Escape) {
    // Escape lets go of the chosen change (Undo then takes the latest); with none chosen it
    // closes the window, as everywhere else.
    m_changes->clearSelection();
    // Consumed, so this Escape does not reach the dialog and close it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tav
