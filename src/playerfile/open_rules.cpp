/*
 * Applies the File/Open rules after a file is opened: titles are judged both as chosen and as the
 * file the path finally leads to. The document is closed again when the rules refuse the file or
 * the user declines.
 */
#include "playerfile/open_rules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tav {

TitleRule classifyTitle(std::string_view title) {
  if (title == kDefaultPlayerFileTitle) return TitleRule::AskFirst;
  if (!title.empty() && title.front() == 'T') return TitleRule::RefuseTeamFile;
  return TitleRule::Open;
}

std::string fileTitle(std::string_view path) {
  auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string finalPath(const std::string& path) {
  std::error_code ec;
  const auto target = std::filesystem::canonical(path, ec);
  return ec ? path : target.string();
}

TitleRule classifyChosenFile(const std::string& path, std::string_view title) {
  // TitleRule runs from mildest to strictest, so max keeps the stricter answer. A chosen
  // "DEFPLYRS.LGE" that is a link to "TEAM01.LGE" gives RefuseTeamFile, not AskFirst.
  return std::max(classifyTitle(title), classifyTitle(fileTitle(finalPath(path))));
}

void openChosenPlayerFile(CTavrolinDoc& doc, const std::string& path, std::string_view title,
                          const OpenPrompts& prompts) {
  if (!doc.OpenPlayerFile(path)) {
    // EINVAL is the file layer's word for a file that is there but is no regular file.
    const int error = errno;
    if (prompts.tellCannotOpen) prompts.tellCannotOpen(error == EINVAL ? "not a regular file" : std::strerror(error));
    return;
  }
  switch (classifyChosenFile(path, title)) {
    case TitleRule::AskFirst:
      if (!prompts.confirmDefaultFile()) doc.ClosePlayerFile();
      break;
    case TitleRule::RefuseTeamFile:
      prompts.tellTeamFile();
      doc.ClosePlayerFile();
      break;
    case TitleRule::Open:
      break;
  }
}

}  // namespace tav
