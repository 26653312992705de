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
// never append to it at once; reading takes no lock. Before an append the history is read
// whole and trusted exactly as undo trusts it, except when it stands as this process last
// read or wrote it (the same file, length and times of change): the desktop program appends
// many times a run and reads it once.

#include <sys/stat.h>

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
// change is too large to record) or cannot be trusted (HistoryUntrusted).
class HistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The history cannot be trusted: damaged, not this league's, of another version, or in a
// folder that is not the user's own. Nothing is appended to it, and no change is made
// beside it unrecorded without being asked for; moving it away starts a new one.
class HistoryUntrusted : public HistoryError {
 public:
  using HistoryError::HistoryError;
};

// A change as the history took it.
struct Recorded {
  HistoryEntry entry;                  // its ratings not listed
  std::vector<std::int64_t> dropped;   // the older changes dropped to keep the bounds, oldest first
  // What a user should hear of the changes dropped; empty when none was.
  std::string droppedText(const std::string& league) const;
};

// $XDG_STATE_HOME/tavrolin, or ~/.local/state/tavrolin. Throws HistoryError when neither
// names a folder (no home).
std::filesystem::path historyFolder();
// Whether `folder` is the histories' folder, or `file` (as stat describes it) one of the files
// in it under any name: a report written there would take a history's place.
bool isHistoryFolder(const std::filesystem::path& folder);
bool isHistoryFile(const struct stat& file);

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

  // Before a change, without the league's write lock: makes the folder and checks that the
  // history can be written and trusted, so that a program learns early whether the change
  // can be recorded. Throws as append() would.
  void prepare() const;
  // Appends one change and forces it to the disk, making the folder and the file when
  // needed, and dropping the oldest changes when the bounds ask it. Throws HistoryUntrusted
  // when the history cannot be trusted and HistoryError when it cannot take the change;
  // either way the change is not added.
  Recorded append(const std::string& source, const ChangeAction& action, std::span<const RatingChange> changes);
  // After a change stopped partway: the change just appended (`recorded`) lists only the
  // ratings that `reached` the league, and is taken out when none did. Called under the
  // league's write lock; a failure leaves the entry as it was (undo still restores what it
  // claims), so nothing is thrown.
  void takeBack(const HistoryEntry& recorded, std::span<const RatingChange> reached) noexcept;

  struct Layout;  // where a history's lines lie

 private:
  using LineSink = std::function<void(std::string_view line, std::size_t number, std::uint64_t at)>;
  using EntrySink = std::function<void(HistoryEntry&&)>;
  // Checks that the first line names this league, then hands `each` every further whole line
  // with its number (from 2) and where it begins. Returns where the whole lines end; nothing
  // when there is no history yet (not even its first line whole).
  std::optional<std::uint64_t> scan(int fd, const LineSink& each) const;
  // The change on line `number`; a line that is not one damages the history.
  HistoryEntry parse(std::string_view line, std::size_t number, std::int64_t previousId, bool listChanges) const;
  // Every change of the history open on `fd`, parsed as undo trusts it and handed to `each`,
  // its ratings listed where `listed` says so of the id its line begins with; remembers the
  // file's layout for the next append when nothing wrote it meanwhile.
  Layout readWhole(int fd, const std::function<bool(std::optional<std::int64_t>)>& listed, const EntrySink& each) const;
  // The layout of the history open on `fd`, trusted: as this process left it, or read whole.
  Layout trusted(int fd) const;

  std::string league_;
  std::filesystem::path path_;
};

// A recorder that records the changes as `action` in the history of the league at
// `leaguePath` before the first write, and takes back what did not reach the league when the
// change stops partway; `recorded` hears what the history took. When the history cannot take
// them, the HistoryError stops the write, unless `notRecorded` is given: then the change is
// made all the same and `notRecorded` hears why. A history that cannot be trusted always
// stops it.
ChangeRecorder recordInHistory(std::string leaguePath, std::string source, ChangeAction action,
                               std::function<void(const HistoryError&)> notRecorded = {},
                               std::function<void(const Recorded&)> recorded = {});

// Why change `id` is not among `entries`, the changes the history of `league` keeps (oldest
// first): never made, or dropped to keep the history's bounds.
std::string notKeptText(std::span<const HistoryEntry> entries, std::int64_t id, const std::string& league);

}  // namespace tav
