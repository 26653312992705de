/*
 * Each Player menu command below stops at once when ui::requireLeague returns false; otherwise it
 * builds its dialog on the stack over `owner` and runs it through the prompter, so the dialog
 * lives only for that call.
 */
#include "rankings/rankings_command.h"

#include "ui/prompter.h"
#include "ui/read_only.h"
#include "playerfile/tavrolin_doc.h"
#include "rankings/find_player_dlg.h"
#include "rankings/rankings_dlg.h"
#include "rankings/statistics_dlg.h"

namespace tav {

void OnPlayerRankings(QWidget* owner, CTavrolinDoc& doc) {
  if (!ui::requireLeague(owner, doc)) return;
  CRankingsDlg dialog(doc, owner);
  ui::prompter().exec(dialog);
}

void OnPlayerFind(QWidget* owner, CTavrolinDoc& doc) {
  if (!ui::requireLeague(owner, doc)) return;
  // Find Player and Statistics are given only the document's player file, while Player Ratings
  // takes the whole document.
  FindPlayerDialog dialog(doc.GetPlayerFile(), owner);
  ui::prompter().exec(dialog);
}

void OnPlayerStatistics(QWidget* owner, CTavrolinDoc& doc) {
  if (!ui::requireLeague(owner, doc)) return;
  StatisticsDialog dialog(doc.GetPlayerFile(), owner);
  ui::prompter().exec(dialog);
}

}  // namespace tav
