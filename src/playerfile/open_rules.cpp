#include "playerfile/open_rules.h"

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

void openChosenPlayerFile(CTavrolinDoc& doc, const std::string& path, std::string_view title,
                          const OpenPrompts& prompts) {
  doc.OpenPlayerFile(path);
  switch (classifyTitle(title)) {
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
