#include "ui/change_history.h"

#include <QApplication>
#include <set>
#include <utility>

#include "playerfile/open_rules.h"
#include "ui/command_guard.h"
#include "ui/path_text.h"
#include "ui/prompter.h"

namespace tav::ui {
namespace {

// Asks before the first change to a league that its history cannot record; a Yes holds for
// that league for the rest of the run, a No ends the change with nothing written.
void askUnrecorded(const std::string& leaguePath, const QString& why) {
  static std::set<std::string> allowed;
  if (allowed.contains(leaguePath)) return;
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  Message question{owner,
                   QStringLiteral("Changes to %1 cannot be recorded in the history: %2. Make this change anyway?")
                       .arg(leagueTitle(leaguePath), why),
                   MsgButtons::YesNo, MsgIcon::Default, false, MsgAnswer::No};
  if (prompter().message(question) != MsgAnswer::Yes) throw UserDeclined{};
  allowed.insert(leaguePath);
}

}  // namespace

HistoryNotices& historyNotices() {
  static HistoryNotices notices;
  return notices;
}

namespace {

// What the latest recorder of recordChange() has heard: whether a change was planned and
// handed to it, the id the history gave it, and why it could not.
struct LastChange {
  bool planned = false;
  std::int64_t id = 0;
  QString dropped;  // the sentence on the older changes dropped to keep it
  QString why;      // not recorded
};
LastChange& lastChange() {
  static LastChange last;
  return last;
}

QString sentence(const QString& text) { return text.left(1).toUpper() + text.mid(1) + QLatin1Char('.'); }

void tell(const QString& what, std::int64_t id, TakenBack by, const QString& why, const QString& dropped) {
  QString text = id == 0 ? QStringLiteral("%1; not recorded in the history (%2), so it cannot be undone").arg(what, why)
                         : QStringLiteral("%1 (change %2); Player > Change History... to %3")
                               .arg(what)
                               .arg(id)
                               .arg(by == TakenBack::ByUndo ? QStringLiteral("undo") : QStringLiteral("redo"));
  if (!dropped.isEmpty()) text += QStringLiteral(". ") + dropped;
  emit historyNotices().written(text);
}

}  // namespace

void tellWritten(const QString& what) {
  const LastChange last = std::exchange(lastChange(), {});
  if (last.planned) tell(what, last.id, TakenBack::ByUndo, last.why, last.dropped);
}

void tellTypedRating(const std::string& rating, const std::string& player, const std::string& value) {
  tellWritten(QStringLiteral("%1 of %2 set to %3")
                  .arg(QString::fromStdString(rating), QString::fromStdString(player), QString::fromStdString(value)));
}

void tellWritten(const QString& what, std::int64_t id, TakenBack by, const std::string& dropped) {
  tell(what, id, by, QString(), dropped.empty() ? QString() : sentence(QString::fromLocal8Bit(dropped)));
}

ChangeRecorder recordChange(const PlayerFile& file, ChangeAction action) {
  lastChange() = {};
  const std::string& path = file.path();
  const auto notRecorded = [path](const HistoryError& e) {
    const QString why = QString::fromLocal8Bit(e.what());
    askUnrecorded(path, why);
    lastChange().why = why;
  };
  ChangeRecorder recorder = recordInHistory(path, kSourceDesktop, std::move(action), notRecorded, [path](const Recorded& r) {
    lastChange().id = r.entry.id;
    const std::string text = r.droppedText(fileTitle(path));
    if (text.empty()) return;
    lastChange().dropped = sentence(QString::fromLocal8Bit(text));
    emit historyNotices().dropped(lastChange().dropped);
  });
  recorder.beforeWrite = [record = std::move(recorder.beforeWrite)](const ChangeList& changes) {
    record(changes);
    if (!changes.empty()) lastChange().planned = true;
  };
  // Asked before the change takes the league's write lock, so that an open question keeps
  // no other program waiting; a disk that fills up meanwhile still asks under the lock.
  recorder.beforeLock = [path, notRecorded] {
    try {
      ChangeHistory(path).prepare();
    } catch (const HistoryUntrusted&) {
      throw;
    } catch (const HistoryError& e) {
      notRecorded(e);
    }
  };
  return recorder;
}

}  // namespace tav::ui
