// set: one rating of one record, written as the rankings dialog writes a typed rating.
#include "cli/change_history.h"
#include "cli/cli_error.h"
#include "cli/commands.h"
#include "cli/league.h"
#include "cli/output.h"
#include "rankings/core/ranking.h"

namespace tav::cli {

bool runSet(const ParsedArgs& args, std::ostream& out) {
  const std::string& path = args.operands[0];
  const std::string& recordText = args.required("record");
  const std::string& ratingText = args.required("rating");
  const auto value = parseInteger(args.required("value"), 0, 65535, "--value");
  checkMayWrite(path, args.flag("yes"));

  PlayerFile file;
  openForWriting(file, path);
  const PlayerFile::WriteLock lock(file);
  const auto count = file.recordCount();
  if (count == 0) usageError(path + ": holds no records");
  const auto index = parseInteger(recordText, 0, static_cast<long long>(count) - 1, "--record");
  PlayerRecord buffer;
  file.seekRecord(index);
  file.readNext(buffer);
  const int slot = resolveRating(ratingText, groupOf(buffer), "--rating");
  const int oldValue = buffer.rating(slot);
  const int held = holdRating(value);
  if (held != oldValue)
    WriteRating(file, static_cast<std::uint32_t>(index), slot, static_cast<unsigned>(value),
                recordChange(args, path, ChangeAction(kSetKind)));
  file.rewind();
  file.close();  // reports a failure to close
  out << "record " << index << " (" << screenText(name1Utf8(buffer) + ' ' + name2Utf8(buffer)) << ", "
      << (positionName(buffer).empty() ? "no position" : positionName(buffer)) << ") " << slotName(buffer, slot)
      << ": " << oldValue << " -> " << held << (held == oldValue ? " (unchanged)" : "") << '\n';
  return held != oldValue;
}

}  // namespace tav::cli
