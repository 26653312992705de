#include "ui/change_history.h"

#include <QApplication>
#include <QFile>
#include <set>

#include "playerfile/open_rules.h"
#include "ui/command_guard.h"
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
  const QString name = QFile::decodeName(QByteArray::fromStdString(fileTitle(leaguePath)));
  Message question{owner,
                   QStringLiteral("Changes to %1 cannot be recorded in the history: %2. Make this change anyway?")
                       .arg(name, why),
                   MsgButtons::YesNo, MsgIcon::Default, false, MsgAnswer::No};
  if (prompter().message(question) != MsgAnswer::Yes) throw UserDeclined{};
  allowed.insert(leaguePath);
}

}  // namespace

HistoryNotices& historyNotices() {
  static HistoryNotices notices;
  return notices;
}

void tellWritten(const QString& what, std::int64_t id, TakenBack by) {
  emit historyNotices().written(
      id == 0 ? what + QStringLiteral("; not recorded in the history, so it cannot be undone")
              : QStringLiteral("%1 (change %2); Player > Change History... to %3")
                    .arg(what)
                    .arg(id)
                    .arg(by == TakenBack::ByUndo ? QStringLiteral("undo") : QStringLiteral("redo")));
}

ChangeRecorder recordChange(const PlayerFile& file, ChangeAction action) {
  const std::string& path = file.path();
  const auto notRecorded = [path](const HistoryError& e) {
    const QString why = QString::fromLocal8Bit(e.what());
    askUnrecorded(path, why);
    emit historyNotices().notRecorded(why);
  };
  ChangeRecorder recorder = recordInHistory(path, kSourceDesktop, std::move(action), notRecorded, [path](const Recorded& r) {
    const std::string text = r.droppedText(fileTitle(path));
    if (!text.empty()) emit historyNotices().dropped(QString::fromLocal8Bit(text));
  });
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
