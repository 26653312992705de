#include "ui/read_only.h"

#include <QFile>

#include "playerfile/open_rules.h"
#include "ui/prompter.h"

namespace tav::ui {

bool requireLeague(QWidget* owner, const CTavrolinDoc& doc) {
  if (doc.IsFileOpen()) return true;
  showMessage(owner, QStringLiteral("No player file open "));
  return false;
}

bool refuseReadOnly(QWidget* owner, const PlayerFile& file) {
  if (!file.isReadOnly()) return false;
  const QString name = QFile::decodeName(QByteArray::fromStdString(fileTitle(file.path())));
  showMessage(owner, QStringLiteral("%1 is read-only: nothing was written.").arg(name));
  return true;
}

}  // namespace tav::ui
