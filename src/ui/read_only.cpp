/*
 * Each check reports through showMessage and returns what lets the caller stop: requireLeague
 * returns true to go on, refuseReadOnly true to stop.
 */
#include "ui/read_only.h"

#include "ui/path_text.h"
#include "ui/prompter.h"

namespace tav::ui {

bool requireLeague(QWidget* owner, const CTavrolinDoc& doc) {
  if (doc.IsFileOpen()) return true;
  showMessage(owner, QStringLiteral("No player file open "));
  return false;
}

bool refuseReadOnly(QWidget* owner, const PlayerFile& file) {
  if (!file.isReadOnly()) return false;
  showMessage(owner, QStringLiteral("%1 is read-only: nothing was written.").arg(leagueTitle(file.path())));
  return true;
}

}  // namespace tav::ui
