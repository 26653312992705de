#include "rankings/rankings_command.h"

#include "ui/prompter.h"
#include "playerfile/tavrolin_doc.h"
#include "rankings/find_player_dlg.h"
#include "rankings/rankings_dlg.h"
#include "rankings/statistics_dlg.h"

namespace tav {
namespace {

// False, once the user has been told, when no league is open.
bool requireLeague(QWidget* owner, const CTavrolinDoc& doc) {
  if (doc.IsFileOpen()) return true;
  ui::showMessage(owner, QStringLiteral("No player file open "));
  return false;
}

}  // namespace

void OnPlayerRankings(QWidget* owner, CTavrolinDoc& doc) {
  if (!requireLeague(owner, doc)) return;
  CRankingsDlg dialog(doc, owner);
  ui::prompter().exec(dialog);
}

void OnPlayerFind(QWidget* owner, CTavrolinDoc& doc) {
  if (!requireLeague(owner, doc)) return;
  FindPlayerDialog dialog(doc.GetPlayerFile(), owner);
  ui::prompter().exec(dialog);
}

void OnPlayerStatistics(QWidget* owner, CTavrolinDoc& doc) {
  if (!requireLeague(owner, doc)) return;
  StatisticsDialog dialog(doc.GetPlayerFile(), owner);
  ui::prompter().exec(dialog);
}

}  // namespace tav
