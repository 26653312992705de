#pragma once
// The change history kept beside each league: every change that Tavrolin writes into a
// player file is first appended here, and forced to the disk, so that it can be listed and
// undone. The league itself never holds any of it.
//
// Where: $XDG_STATE_HOME/tavrolin/ (~/.local/state/tavrolin/ by default), one file a
// league, named by a hash of the league's canonical path.
//
// Format, JSON Lines: the first line names the league,
//   {"tavrolin_history":1,"file":"/home/me/leagues/player01.lge"}
// and every further line is one change, oldest first:
//   {"id":7,"time":"2026-12-12T18:04:11Z","source":"cli","action":"adjust",
//    "positions":["QB"],"amounts":{"speed":3,"tackling":-2},"players":2,"ratings":3,
//    "changes":[[208,5,85,88,13,40,38],[225,5,84,87]]}
// Each element of "changes" is one record: its index, then slot, old value, new value for
// each rating changed. An undo adds "undoes" with the id it reverted. A line is written in
// one piece and a crash can only cut the last one, which reading then ignores.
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
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "playerfile/change_writer.h"

namespace tav {

inline constexpr std::size_t kKeptChanges = 1000;
inline constexpr std::size_t kChangeSlack = 100;
inline constexpr std::uintmax_t kMaxHistoryBytes = std::uintmax_t{8} << 20;
inline constexpr std::uintmax_t kTrimmedBytes = std::uintmax_t{4} << 20;

inline constexpr const char* kSourceDesktop = "desktop";
inline constexpr const char* kSourceCli = "cli";

// The history cannot be kept (its folder cannot be made or written, the disk is full, the
// change is too large to record) or cannot be trusted (damaged, or not this league's).
class HistoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The kinds of change: two of the desktop program, four of the command line.
inline constexpr const char* kMakeChangesKind = "make-changes";
inline constexpr const char* kTypedRatingKind = "typed-rating";
inline constexpr const char* kAdjustKind = "adjust";
inline constexpr const char* kSetKind = "set";
inline constexpr const char* kImportKind = "import";
inline constexpr const char* kUndoKind = "undo";

// What a change was.
struct ChangeAction {
  ChangeAction() = default;
  explicit ChangeAction(std::string kind) : kind(std::move(kind)) {}

  std::string kind;                                  // one of the kinds above
  std::vector<std::string> positions;                // a pass: the ticked positions
  std::vector<std::pair<std::string, int>> amounts;  // a pass: the amounts that are not 0
  std::int64_t undoes = 0;                           // an undo: the change it reverted
};

struct HistoryEntry {
  std::int64_t id = 0;  // counts up from 1 per league
  std::string time;     // UTC, ISO 8601: 2026-12-12T18:04:11Z
  std::string source;   // kSourceDesktop or kSourceCli
  ChangeAction action;
  std::vector<RatingChange> changes;  // by record, then slot

  // The records whose ratings it changed.
  std::size_t players() const;
  // One line for a person: "adjust QB,RB speed=3 tackling=-2", "undo of 4".
  std::string describe() const;
};

// The ids of the changes that a later undo reverted, that undo not being undone itself (an
// undo of an undo gives the change back: it counts as not undone again).
std::set<std::int64_t> undoneChanges(std::span<const HistoryEntry> entries);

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

  // The changes kept, oldest first; none when the league has no history yet. Throws
  // HistoryError when the history is damaged or belongs to another file.
  std::vector<HistoryEntry> read() const;

  // Appends one change and forces it to the disk, making the folder and the file when
  // needed; returns its id. Throws HistoryError, having added nothing, when that cannot be
  // done.
  std::int64_t append(const std::string& source, const ChangeAction& action,
                      std::span<const RatingChange> changes);

 private:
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
