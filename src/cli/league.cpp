/*
 * Applies the File/Open rules before a league is written and opens it. Also turns what a user
 * types for a position or rating into a code or slot, and names a record's position and rating
 * slots for output. Typed names match here only when they are equal apart from letter case. Digits
 * are taken as a code or slot, which parseInteger checks against its range, naming the option on
 * refusal.
 */
#include "cli/league.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/args.h"
#include "cli/cli_error.h"
#include "playerfile/open_rules.h"

namespace tav::cli {
namespace {

// Each byte goes through unsigned char before toupper, so bytes above 127 stay valid arguments;
// "qb" matches "QB", but "read-coverage" does not match "READ COVERAGE".
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

[[noreturn]] void cannotOpen(const std::string& path, int err) {
  if (err == ENOENT) fileError(path + ": no such file");
  fileError(path + ": cannot open: " + std::strerror(err));
}

}  // namespace

void checkMayWrite(const std::string& path, bool yes) {
  // A link says where it leads, since its own name may look harmless.
  const std::string target = finalPath(path);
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
  // errno is cleared first so that a value left by an earlier call is not reported; if the open
  // fails without setting it, EIO is reported instead.
  errno = 0;
  if (file.open(path, access)) return;
  std::error_code ec;
  // The error_code overloads do not throw; a directory or device is reported as not a regular file
  // rather than with the system's message.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
    fileError(path + ": is not a regular file");
  cannotOpen(path, errno ? errno : EIO);
}

int resolvePosition(std::string_view text, const std::string& option) {
  if (allDigits(text)) {
    const auto code = parseInteger(text, 0, kPositionCount - 1, option);
    return static_cast<int>(code);
  }
  for (int code = 0; code < kPositionCount; ++code) {
    const auto& info = positionInfo(code);
    if (sameText(text, info.name) || sameText(text, info.checkLabel)) return code;
  }
  usageError(option + ": unknown position \"" + std::string(text) + "\"");
}

int resolveRating(std::string_view text, std::optional<PositionGroup> group, const std::string& option) {
  if (allDigits(text)) return static_cast<int>(parseInteger(text, 0, kRatingCount - 1, option));
  // Without a group only the 16 names common to every position are tried; with one, just the slots
  // its group offers.
  const int offered = group ? offeredSlotCount(*group) : 16;
  for (int slot = 0; slot < offered; ++slot) {
    std::string_view name = group ? ratingSlotName(*group, slot) : commonSlotName(slot);
    if (sameText(text, name)) return slot;
  }
  std::string where = group ? " for this position" : "";
  usageError(option + ": unknown rating \"" + std::string(text) + "\"" + where);
}

std::optional<PositionGroup> groupOf(const PlayerRecord& record) {
  if (!isPositionCode(record.position())) return std::nullopt;
  return positionInfo(record.position()).group;
}

std::string positionName(const PlayerRecord& record) {
  return isPositionCode(record.position()) ? std::string(positionInfo(record.position()).name) : std::string();
}

// Slots 0..15 have a name shared by every position; 16 and up become SLOTn, so slot 17 gives
// "SLOT17".
std::string exportSlotName(int slot) {
  return slot < 16 ? std::string(commonSlotName(slot)) : "SLOT" + std::to_string(slot);
}

std::string slotName(const PlayerRecord& record, int slot) {
  auto group = groupOf(record);
  if (group && slot < offeredSlotCount(*group)) return std::string(ratingSlotName(*group, slot));
  return exportSlotName(slot);
}

std::string name1Utf8(const PlayerRecord& record) { return nameToUtf8(record.name1()); }
std::string name2Utf8(const PlayerRecord& record) { return nameToUtf8(record.name2()); }

}  // namespace tav::cli
