#pragma once
// The desktop program's part in the change history: every change is recorded in the
// league's history before it is written, and once written the main window hears through
// historyNotices() what it wrote and which change takes it back. When the history cannot
// take a change, the user is asked once a run for each league whether to make it unrecorded:
// on No the change ends with nothing written (UserDeclined); on Yes it and the later ones are
// made as the program has always made them, and the status bar says after each why it was
// not recorded.

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

#include "history/history.h"
#include "playerfile/player_file.h"

namespace tav::ui {

class HistoryNotices : public QObject {
  Q_OBJECT
 signals:
  // To record a change, the history dropped older ones, which can no longer be undone: a
  // sentence that says so.
  void dropped(const QString& text);
  // A change reached the league; `message` says what it wrote and how to take it back.
  void written(const QString& message);
};

HistoryNotices& historyNotices();

// What takes a change back: Undo, or, for an undo, Redo.
enum class TakenBack { ByUndo, ByRedo };
// Tells the main window, for the status bar, that a change made through the latest
// recordChange() reached the league: `what` it wrote, under which change the history
// recorded it or that it could not, and the older changes the history dropped to keep it.
// Tells nothing when that change wrote no rating.
void tellWritten(const QString& what);
// A typed rating, told so: "SPEED of BRIAN O'BRIEN set to 60".
void tellTypedRating(const std::string& rating, const std::string& player, const std::string& value);
// The same for an undo or a redo, recorded as change `id`; `dropped` as UndoResult tells it.
void tellWritten(const QString& what, std::int64_t id, TakenBack by, const std::string& dropped);

// What a change of the desktop program hands its plan to: it records it as `action` in the
// history of `file`'s league. Before the league's write lock is taken, it refuses a history
// that cannot be trusted (HistoryUntrusted) and asks about one that cannot be kept.
ChangeRecorder recordChange(const PlayerFile& file, ChangeAction action);

}  // namespace tav::ui
