/*
 * Checks the File/Open rules for a league about to be written, then opens it through the file
 * layer. A failed open becomes a file error that says no such file, not a regular file, or the
 * system's message.
 */
#include "cli/open_league.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/cli_error.h"
#include "playerfile/open_rules.h"

namespace tav::cli {
namespace {

[[noreturn]] void cannotOpen(const std::string& path, int err) {
  if (err == ENOENT) fileError(path + ": no such file");
  fileError(path + ": cannot open: " + std::strerror(err));
}

}  // namespace

void checkMayWrite(const std::string& path, bool yes) {
  // A link says where it leads, since its own name may look harmless.
  const std::string target = finalPath(path);
  // The target appears in messages only when its file title differs from that of the given path.
  const std::string shown = fileTitle(target) == fileTitle(path) ? path : path + " (leads to " + target + ")";
  switch (classifyChosenFile(path, fileTitle(path))) {
    case TitleRule::RefuseTeamFile:
      usageError(shown + ": " + std::string(kTeamFileText));
    case TitleRule::AskFirst:
      if (!yes) usageError(shown + ": the league's default player file is only written with --yes");
      break;
    case TitleRule::Open:
      break;
  }
}

void openForWriting(PlayerFile& file, const std::string& path, PlayerFile::Access access) {
  errno = 0;
  if (file.open(path, access)) return;
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
    fileError(path + ": is not a regular file");
  cannotOpen(path, errno ? errno : EIO);
}

}  // namespace tav::cli
