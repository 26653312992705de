#include "cli/rating_changes.h"

#include "cli/output.h"
#include "playerfile/player_record.h"

namespace tav::cli {

void forEachRatingChange(const RecordPair& pair, const std::function<void(const RatingChange&)>& f) {
  for (int s = 0; s < kRatingCount; ++s)
    if (pair.before.rating(s) != pair.after.rating(s)) f({pair.record, s, pair.before.rating(s), pair.after.rating(s)});
}

void addHeldChange(std::vector<RatingChange>& changes, const PlayerRecord& record, std::size_t index, int slot,
                   int wanted) {
  const int held = holdRating(wanted);
  if (held != record.rating(slot)) changes.push_back({index, slot, record.rating(slot), held});
}

void writeRatingChanges(const std::string& path, const std::vector<RatingChange>& changes) {
  if (changes.empty()) return;  // the file is not even opened for writing
  PlayerFile file;
  openForWriting(file, path);
  const PlayerFile::WriteLock lock(file);
  for (auto it = changes.begin(); it != changes.end();) {
    PlayerRecord buffer;
    file.seekRecord(static_cast<std::int64_t>(it->record));
    file.readNext(buffer);
    const std::size_t record = it->record;
    for (; it != changes.end() && it->record == record; ++it) buffer.setRating(it->slot, it->newValue);
    file.rewriteLast(buffer);
  }
  file.rewind();
  file.close();  // reports a failure to close
}

void printRatingChanges(std::ostream& out, const ChangeSource& changes, std::uint64_t count, bool dryRun) {
  if (count > 0)
    printTable(out, {"record", "name", "position", "rating", "old", "new"}, [&](const RowSink& row) {
      changes([&](const RatingChange& c, const PlayerRecord& r) {
        row({std::to_string(c.record), name1Utf8(r) + " " + name2Utf8(r), positionName(r), slotName(r, c.slot),
             std::to_string(c.oldValue), std::to_string(c.newValue)});
      });
    });
  out << count << (count == 1 ? " rating " : " ratings ") << (dryRun ? "would change" : "changed")
      << (dryRun ? " (dry run, nothing written)\n" : "\n");
}

}  // namespace tav::cli
