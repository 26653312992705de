#pragma once
// The program's one document: the league player file that the commands edit in place,
// open from File/Open until the next File/Open, a refusal or the end of the program.

#include <string>

#include "playerfile/player_file.h"

namespace tav {

inline constexpr const char* kDefaultDocTitle = "global league editor ";

class CTavrolinDoc {
 public:
  PlayerFile m_file;
  bool m_bFileOpen = false;

  // The document's own title and path, which only New and the plain Open of any file
  // change; the player file leaves them alone.
  std::string m_title = kDefaultDocTitle;
  std::string m_pathName;

  // Closes the player file, if any.
  void closePlayerFile();
};

}  // namespace tav
