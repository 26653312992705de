#pragma once
// The change history kept beside each league: every change that Tavrolin writes into a
// player file is first appended here, and forced to the disk, so that it can be listed and
// undone. The league itself never holds any of it.
//
// Where: $XDG_STATE_HOME/tavrolin/ (~/.local/state/tavrolin/ by default), one file a
// league, named by a hash of the league's canonical path. What: JSON Lines, a first line
// naming the league and a line for each change (history_format.h). A line is written in one
// piece and a crash can only cut the last one, which reading then ignores. A history is read
// a line at a time, so that reading it takes a few times its longest line, however long it is.
//
// Bounds: the history keeps the latest kKeptChanges changes and never grows past
// kMaxHistoryBytes. When an append would pass either, the oldest whole changes are dropped
// (down to kKeptChanges and kTrimmedBytes) by writing the history anew beside the old one
// and renaming it over it. Up to kKeptChanges + kChangeSlack may stand in the file until
// then; reading shows the latest kKeptChanges.
//
// A history is written only while the league's write lock is held, so that two programs
// never append to it at once; reading takes no lock.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_format.h"
#include "playerfile/change_writer.h"

namespace tav {

inline constexpr std::size_t kKeptChanges = 1000;
inline constexpr std::size_t kChangeSlack = 100;
inline constexpr std::uintmax_t kMaxHistoryBytes = std::uintmax_t{8} << 20;
inline constexpr std::uintmax_t kTrimmedBytes = std::uintmax_t{4} << 20;

// The history cannot be kept (its folder cannot be made or written, the disk is full, the
// change is too large to record) or cannot be trusted (damaged, or not this league's).
class HistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $XDG_STATE_HOME/tavrolin, or ~/.local/state/tavrolin. Throws HistoryError when neither
// names a folder (no home).
std::filesystem::path historyFolder();

class ChangeHistory {
 public:
  // The history of the league at `leaguePath`. Throws HistoryError when the league's
  // canonical path cannot be found. Touches nothing on the disk.
  explicit ChangeHistory(const std::string& leaguePath);

  const std::string& league() const { return league_; }          // canonical
  const std::filesystem::path& path() const { return path_; }    // the history file

  // Whether read() lists each change's ratings or only counts them (players and ratings),
  // which keeps its memory within a few times the longest line however many changes it holds.
  enum class Changes { Listed, Counted };
  // The changes kept, oldest first; none when the league has no history yet. Throws
  // HistoryError when the history is damaged or belongs to another file.
  std::vector<HistoryEntry> read(Changes changes = Changes::Listed) const;
  // Change `id` with its ratings listed, when it is among those kept. Throws as read().
  std::optional<HistoryEntry> find(std::int64_t id) const;

  // Appends one change and forces it to the disk, making the folder and the file when
  // needed; returns its id. Throws HistoryError, having added nothing, when that cannot be
  // done.
  std::int64_t append(const std::string& source, const ChangeAction& action,
                      std::span<const RatingChange> changes);

 private:
  using LineSink = std::function<void(std::string_view line, std::size_t number, std::uint64_t at)>;
  // Checks that the first line names this league, then hands `each` every further whole line
  // with its number (from 2) and where it begins; with `headsOnly`, no more of a long line
  // than its first 64 KiB. Returns where the whole lines end; nothing when there is no
  // history yet (not even its first line whole).
  std::optional<std::uint64_t> scan(int fd, const LineSink& each, bool headsOnly = false) const;
  // The change on line `number`; a line that is not one damages the history.
  HistoryEntry parse(std::string_view line, std::size_t number, std::int64_t previousId, bool listChanges) const;

  std::string league_;
  std::filesystem::path path_;
};

// A recorder that records the changes as `action` in the history of the league at
// `leaguePath` before the first write. When the history cannot take them, the HistoryError
// stops the write, unless `notRecorded` is given: then the change is made all the same and
// `notRecorded` hears why.
ChangeRecorder recordInHistory(std::string leaguePath, std::string source, ChangeAction action,
                               std::function<void(const HistoryError&)> notRecorded = {});

}  // namespace tav
