#include "cli/rating_changes.h"

#include "cli/output.h"
#include "playerfile/player_record.h"

namespace tav::cli {

void forEachRatingChange(const RecordPair& pair, const std::function<void(const RatingChange&)>& f) {
  for (int s = 0; s < kRatingCount; ++s)
    if (pair.before.rating(s) != pair.after.rating(s)) f({pair.record, s, pair.before.rating(s), pair.after.rating(s)});
}

void forEachChange(const Edits& edits, const ChangeSink& f) {
  edits.forEach([&](const RecordPair& p) { forEachRatingChange(p, [&](const RatingChange& c) { f(c, p.before); }); });
}

void writeRatingChanges(PlayerFile& file, const Edits& edits, const BeforeWrite& beforeWrite) {
  if (beforeWrite) {
    ChangeList changes;
    edits.forEach([&](const RecordPair& p) { changes.addRecord(static_cast<std::uint32_t>(p.record), p.before, p.after); });
    if (!changes.empty()) beforeWrite(changes);
  }
  edits.forEach([&](const RecordPair& p) {
    PlayerRecord buffer;
    file.seekRecord(static_cast<std::int64_t>(p.record));
    file.readNext(buffer);
    forEachRatingChange(p, [&](const RatingChange& c) { buffer.setRating(c.slot, c.newValue); });
    file.rewriteLast(buffer);
  });
  file.rewind();
}

void printRatingChanges(std::ostream& out, const Edits& edits, bool dryRun) {
  std::uint64_t count = 0;
  forEachChange(edits, [&](const RatingChange&, const PlayerRecord&) { ++count; });
  if (count > 0)
    printTable(out, {"record", "name", "position", "rating", "old", "new"}, [&](const RowSink& row) {
      forEachChange(edits, [&](const RatingChange& c, const PlayerRecord& r) {
        row({std::to_string(c.record), name1Utf8(r) + " " + name2Utf8(r), positionName(r), slotName(r, c.slot),
             std::to_string(c.oldValue), std::to_string(c.newValue)});
      });
    });
  out << count << (count == 1 ? " rating " : " ratings ") << (dryRun ? "would change" : "changed")
      << (dryRun ? " (dry run, nothing written)\n" : "\n");
}

}  // namespace tav::cli
