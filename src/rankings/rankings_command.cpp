#include "rankings/rankings_command.h"

#include "ui/prompter.h"
#include "playerfile/tavrolin_doc.h"
#include "rankings/rankings_dlg.h"

namespace tav {

void OnPlayerRankings(QWidget* owner, CTavrolinDoc& doc) {
  if (!doc.IsFileOpen()) {
    ui::showMessage(owner, QStringLiteral("No player file open "));
    return;
  }
  CRankingsDlg dialog(doc, owner);
  ui::prompter().exec(dialog);
}

}  // namespace tav
