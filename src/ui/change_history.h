#pragma once
// The desktop program's part in the change history: every change is recorded in the
// league's history before it is written. When the history cannot take a change, the user is
// asked once a run for each league whether to make it unrecorded: on No the change ends with
// nothing written (UserDeclined); on Yes it and the later ones are made as the program has
// always made them, and the main window hears why through historyNotices() and tells the user.

#include <QObject>
#include <QString>
#include <cstdint>

#include "history/history.h"
#include "playerfile/player_file.h"

namespace tav::ui {

class HistoryNotices : public QObject {
  Q_OBJECT
 signals:
  // A change was made without being recorded; `why` says what kept the history from it.
  void notRecorded(const QString& why);
  // To record a change, the history dropped older ones, which can no longer be undone.
  void dropped(const QString& text);
  // A change reached the league; `message` says what it wrote and how to take it back.
  void written(const QString& message);
};

HistoryNotices& historyNotices();

// What takes a change back: Undo, or, for an undo, Redo.
enum class TakenBack { ByUndo, ByRedo };
// Tells the main window that a change reached the league: `what` it wrote, and under which
// change `id` the history recorded it, which Player > Change History... takes back; an id
// of 0 says that it was not recorded.
void tellWritten(const QString& what, std::int64_t id, TakenBack by = TakenBack::ByUndo);

// What a change of the desktop program hands its plan to: it records it as `action` in the
// history of `file`'s league. Before the league's write lock is taken, it refuses a history
// that cannot be trusted (HistoryUntrusted) and asks about one that cannot be kept.
ChangeRecorder recordChange(const PlayerFile& file, ChangeAction action);

}  // namespace tav::ui
