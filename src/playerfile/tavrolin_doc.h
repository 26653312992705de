#pragma once
// The program's one document: the league player file that the commands edit in place,
// open from File/Open until the next File/Open, a refusal or the end of the program.

#include <cerrno>
#include <string>

#include "playerfile/player_file.h"

namespace tav {

// The main window's title names this while no league is open.
inline constexpr const char* kDefaultDocTitle = "global league editor ";

class CTavrolinDoc {
 public:
  // Whether a player file is open: the file's own state, so that the two never disagree.
  bool IsFileOpen() const { return m_file.isOpen(); }
  // Open, but only for reading: every command that would write refuses.
  bool IsReadOnly() const { return m_file.isReadOnly(); }
  // The player file that the commands read and write.
  PlayerFile& GetPlayerFile() { return m_file; }
  const PlayerFile& GetPlayerFile() const { return m_file; }
  // Opens an existing player file for reading and writing, or, when the system allows
  // reading only, for reading; false, with none open and errno saying why, when neither
  // can be done.
  bool OpenPlayerFile(const std::string& path) {
    if (m_file.open(path)) return true;
    if (errno != EACCES && errno != EPERM && errno != EROFS) return false;
    return m_file.open(path, PlayerFile::Access::ReadOnly);
  }
  // Closes the player file, if any; throws FileError when the system reports that closing
  // failed, the file being closed all the same.
  void ClosePlayerFile() { m_file.close(); }

 private:
  PlayerFile m_file;
};

}  // namespace tav
