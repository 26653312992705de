#include "rankings/rankings_command.h"

#include "app/prompter.h"
#include "playerfile/tavrolin_doc.h"

namespace tav {

void OnPlayerRankings(QWidget* owner, CTavrolinDoc& doc) {
  if (!doc.m_bFileOpen) {
    ui::showMessage(owner, QStringLiteral("No player file open "));
    return;
  }
}

}  // namespace tav
