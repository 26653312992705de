#pragma once
// The desktop program's part in the change history: every change is recorded in the
// league's history before it is written. A change that the history cannot take is made all
// the same, as the program has always made it; the main window hears why through
// historyNotices() and tells the user.

#include <QObject>
#include <QString>

#include "history/history.h"
#include "playerfile/player_file.h"

namespace tav::ui {

class HistoryNotices : public QObject {
  Q_OBJECT
 signals:
  // A change was made without being recorded; `why` says what kept the history from it.
  void notRecorded(const QString& why);
};

HistoryNotices& historyNotices();

// What a write sequence of the desktop program hands its changes to: it records them as
// `action` in the history of `file`'s league.
BeforeWrite recordChange(const PlayerFile& file, ChangeAction action);

}  // namespace tav::ui
