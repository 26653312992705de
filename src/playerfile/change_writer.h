#pragma once
// The one sequence by which a change reaches the league, whoever makes it (the adjustment
// pass, a typed rating, undo, import). Under the league's write lock the change is planned
// first, from the league as read through the writer, then handed to its recorder (the
// change history) and only then written: each run of records near one another that change
// is read again, checked to hold still the old values planned for it, and written back in
// one write, with the file layer's guarantees (whole records, the length measured before
// and after, space reserved for the write, a failed write put back).
//
//   ChangeWriter writer(file, recordInHistory(...));
//   PlayerRecord record;
//   writer.league().readAt(index, record);
//   writer.plan(index, record, changed);
//   writer.write();

#include <cstddef>
#include <functional>
#include <span>

#include "playerfile/league.h"
#include "playerfile/player_file.h"
#include "playerfile/rating_change.h"

namespace tav {

// Who hears of a change besides the league: the change history.
struct ChangeRecorder {
  // Hears of the change before the league's write lock is taken and anything is planned:
  // the place to ask the user, as a question asked there keeps no other program waiting.
  // Throwing stops the change with nothing written.
  std::function<void()> beforeLock = {};
  // Hears the plan after it is made and before anything of it is written. Throwing stops the
  // change with nothing written.
  std::function<void(const ChangeList&)> beforeWrite = {};
  // Hears, when the change stops with an error after beforeWrite, how many of the plan's
  // changes (the first ones, in file order) may have reached the league: none of the rest
  // did. The error goes on after it, so it must not throw.
  std::function<void(const ChangeList&, std::size_t reached)> stoppedEarly = {};
};

// A change stopped by an error (its message) after some of its records were written, which
// stay written.
class ChangeStopped : public FileError {
 public:
  ChangeStopped(const std::string& message, std::size_t recordsWritten)
      : FileError(message), recordsWritten_(recordsWritten) {}
  std::size_t recordsWritten() const { return recordsWritten_; }

 private:
  std::size_t recordsWritten_;
};

class ChangeWriter {
 public:
  // Takes the league's write lock for the writer's lifetime, once the path is known to name
  // the file still and the recorder has heard of the change. Throws FileError when the file
  // is not open for writing, ChangeRefused when the path names another file now or another
  // program holds the lock.
  explicit ChangeWriter(PlayerFile& file, ChangeRecorder recorder = {});
  // Leaves the file at its start, also after an error, and releases the lock.
  ~ChangeWriter();
  ChangeWriter(const ChangeWriter&) = delete;
  ChangeWriter& operator=(const ChangeWriter&) = delete;

  // The league as it stands, read through the file's own opening: what a change is planned from.
  LeagueReader& league() { return league_; }

  // Plans the ratings that differ between a record as read and as it is to be written, or
  // ratings already worked out. A plan as large as a list holds is written there and then, as a part not
  // complete (which the history refuses), and planning goes on into the next part.
  void plan(std::uint32_t index, const PlayerRecord& before, const PlayerRecord& after);
  void plan(std::span<const RatingChange> changes);

  // Hands what is planned to the recorder, unless it changes nothing, and writes it. A
  // record that no longer holds the old values planned for it, or that the file no longer
  // holds, stops the change with a ChangeStopped before that record is written; so does a
  // failed write. Records written before stay written; after a failure, or a refusal of the
  // recorder, the writer writes nothing more.
  void write();

 private:
  PlayerFile& file_;
  ChangeRecorder recorder_;  // for the first part only
  PlayerFile::WriteLock lock_;
  LeagueReader league_;
  ChangeList plan_;
  bool failed_ = false;
  std::size_t recordsWritten_ = 0;  // by the parts written before
};

}  // namespace tav
