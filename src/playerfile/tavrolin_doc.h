#pragma once
// The program's one document: the league player file that the commands edit in place,
// open from File/Open until the next File/Open, a refusal or the end of the program.

#include <string>

#include "playerfile/player_file.h"

namespace tav {

inline constexpr const char* kDefaultDocTitle = "global league editor ";

class CTavrolinDoc {
 public:
  // Whether a player file is open: the file's own state, so that the two never disagree.
  bool IsFileOpen() const { return m_file.isOpen(); }
  // The player file that the commands read and write.
  PlayerFile& GetPlayerFile() { return m_file; }
  // Opens an existing player file for reading and writing; false, with none open, when
  // that cannot be done.
  bool OpenPlayerFile(const std::string& path) { return m_file.open(path); }
  // Closes the player file, if any; throws FileError when the system reports that closing
  // failed, the file being closed all the same.
  void ClosePlayerFile() { m_file.close(); }

  // The document's own title and path, which only New and the plain Open of any file
  // change; the player file leaves them alone.
  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(std::string title) { m_strTitle = std::move(title); }
  const std::string& GetPathName() const { return m_strPathName; }
  void SetPathName(std::string path) { m_strPathName = std::move(path); }

 private:
  PlayerFile m_file;
  std::string m_strTitle = kDefaultDocTitle;
  std::string m_strPathName;
};

}  // namespace tav
