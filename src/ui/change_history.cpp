#include "ui/change_history.h"

namespace tav::ui {

HistoryNotices& historyNotices() {
  static HistoryNotices notices;
  return notices;
}

BeforeWrite recordChange(const PlayerFile& file, ChangeAction action) {
  return recordInHistory(file.path(), kSourceDesktop, std::move(action), [](const HistoryError& e) {
    emit historyNotices().notRecorded(QString::fromLocal8Bit(e.what()));
  });
}

}  // namespace tav::ui
