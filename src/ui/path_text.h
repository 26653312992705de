#pragma once
// Paths as the file layer holds them, bytes in the system's encoding, and as the windows show
// and take them.

#include <QFile>
#include <QString>
#include <string>

#include "playerfile/open_rules.h"

namespace tav::ui {

inline QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
inline std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The league of `path` as titles and messages name it: by its file's name.
inline QString leagueTitle(const std::string& path) { return fromPath(fileTitle(path)); }

}  // namespace tav::ui
