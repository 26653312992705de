#include "playerfile/change_writer.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tav {
namespace {

// One write covers at most this many records (40 KiB), and writes back unchanged records
// between two that change only up to this many in a row: a system call costs more than
// copying a few records, but a sparse league should keep its holes.
constexpr std::uint32_t kRunRecords = 256;
constexpr std::uint32_t kRunGap = 8;

// Writes changes in file order, a run of nearby records at a time; `written` counts the
// changes that reached the league, `reached` those that may have (a write that failed and
// could not be put back).
void writeRuns(PlayerFile& file, std::span<const RatingChange> changes, std::size_t& written, std::size_t& reached) {
  std::vector<std::uint8_t> bytes, asRead;
  while (written < changes.size()) {
    const std::uint32_t first = changes[written].record;
    std::uint32_t last = first;
    std::size_t end = written;
    while (end < changes.size() && changes[end].record - first < kRunRecords &&
           changes[end].record - last <= kRunGap + 1)
      last = changes[end++].record;

    bytes.resize(std::size_t{last - first + 1} * kRecordSize);
    if (file.readRecords(first, bytes) < bytes.size())
      throw FileError(file.path() + ": " + kShortenedText + ": " + notReachedText(recordsIn(changes.subspan(written))));
    asRead = bytes;
    std::size_t recordStart = written;
    for (std::size_t k = written; k < end; ++k) {
      const RatingChange& c = changes[k];
      if (c.record != changes[recordStart].record) recordStart = k;
      const std::size_t offset = std::size_t{c.record - first} * kRecordSize;
      std::uint8_t& rating = bytes[offset + kRatingOffset + c.slot];
      if (rating != c.oldValue) {
        // The records before it are written as planned; it and the rest are not.
        if (offset > 0) file.rewriteRecords(first, std::span(bytes).first(offset), std::span(asRead).first(offset));
        written = recordStart;
        throw FileError(file.path() + ": record " + std::to_string(c.record) +
                        " was changed by another program since it was read; it is left as it was");
      }
      rating = c.newValue;
    }
    try {
      file.rewriteRecords(first, bytes, asRead);
    } catch (const HalfWrittenError&) {
      reached = end;
      throw;
    }
    written = reached = end;
  }
}

// What comes before the lock: a change recorded against the file at the path must land in
// that file, and a question asked must keep no other program waiting.
PlayerFile& beforeLocking(PlayerFile& file, const ChangeRecorder& recorder) {
  file.requireAtPath();
  if (recorder.beforeLock) recorder.beforeLock();
  return file;
}

}  // namespace

ChangeWriter::ChangeWriter(PlayerFile& file, ChangeRecorder recorder)
    : file_(file), recorder_(std::move(recorder)), lock_(beforeLocking(file, recorder_)), league_(file) {}

ChangeWriter::~ChangeWriter() {
  if (file_.isOpen()) file_.rewind();
}

void ChangeWriter::plan(std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after) {
  if (plan_.full()) {
    plan_.setIncomplete();
    write();
  }
  plan_.addRecord(index, before, after);
}

void ChangeWriter::plan(std::span<const RatingChange> changes) {
  while (!changes.empty()) {
    if (plan_.count() >= kMaxListedChanges) {
      plan_.setIncomplete();
      write();
    }
    const std::size_t room = std::min(changes.size(), kMaxListedChanges - plan_.count());
    plan_.add(changes.first(room));
    changes = changes.subspan(room);
  }
}

void ChangeWriter::write() {
  // Taken out first: a part that failed is never written again, nor anything after it.
  ChangeList part = std::exchange(plan_, {});
  part.sort();
  if (part.empty() || failed_) return;
  failed_ = true;
  const ChangeRecorder recorder = std::exchange(recorder_, {});
  if (recorder.beforeWrite) recorder.beforeWrite(part);
  std::size_t written = 0, reached = 0;
  const auto tellStop = [&] {
    if (recorder.beforeWrite && recorder.stoppedEarly) recorder.stoppedEarly(part, std::max(written, reached));
  };
  try {
    writeRuns(file_, part.changes(), written, reached);
  } catch (const FileError& e) {
    tellStop();
    throw ChangeStopped(e.what(), recordsWritten_ + recordsIn(std::span(part.changes()).first(written)));
  } catch (...) {
    tellStop();
    throw;
  }
  recordsWritten_ += recordsIn(part.changes());
  failed_ = false;
}

}  // namespace tav
