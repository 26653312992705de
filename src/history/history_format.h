#pragma once
// The change history's format, as functions of text alone: what a change is, and its line.
//
// JSON Lines: the first line names the league,
//   {"tavrolin_history":1,"file":"/home/me/leagues/player01.lge"}
// and every further line is one change, oldest first:
//   {"id":7,"time":"2026-12-12T18:04:11Z","source":"cli","action":"adjust",
//    "positions":["QB"],"amounts":{"speed":3,"tackling":-2},"players":2,"ratings":3,
//    "changes":[[208,5,85,88,13,40,38],[225,5,84,87]]}
// Each element of "changes" is one record: its index, then slot, old value, new value for
// each rating changed. An undo adds "undoes" with the id it reverted. A line is read with
// its members in any order and members it does not know passed over, so that a line that a
// person or another version wrote is read as long as it says a change whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/integer_field.h"
#include "playerfile/rating_change.h"

namespace tav {

inline constexpr int kHistoryVersion = 1;

// Ids count up from 1 to at most this, the largest number a command's --change takes.
inline constexpr std::int64_t kMaxChangeId = kIntegerFieldBound;

inline constexpr const char* kSourceDesktop = "desktop";
inline constexpr const char* kSourceCli = "cli";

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
  bool operator==(const ChangeAction&) const = default;
};

struct HistoryEntry {
  std::int64_t id = 0;  // counts up from 1 per league
  std::string time;     // UTC, ISO 8601: 2026-12-12T18:04:11Z
  std::string source;   // kSourceDesktop or kSourceCli
  ChangeAction action;
  std::size_t players = 0;            // the records whose ratings it changed
  std::size_t ratings = 0;            // the ratings it changed
  std::vector<RatingChange> changes;  // by record, then slot; empty when read without them

  // One line for a person: "adjust QB,RB speed=3 tackling=-2", "undo of 4".
  std::string describe() const;
  bool operator==(const HistoryEntry&) const = default;
};

// The first line of the history of the league at the canonical path `league`.
std::string headerLine(const std::string& league);

struct HistoryHeader {
  std::int64_t version = 0;
  std::string file;  // the league's canonical path
};
// What a first line says; nothing when it is no history's first line.
std::optional<HistoryHeader> parseHeader(std::string_view line);

// The line of a change, line break included; its counts are those of its changes.
std::string entryLine(const HistoryEntry& entry);
// The same with `changes` for the entry's own list, which is left out.
std::string entryLine(const HistoryEntry& entry, std::span<const RatingChange> changes);

// The change on a line (without its line break) that follows change `previousId` (0 for
// the first): every member checked, ids counting up, records and slots in order, the counts
// agreeing with the changes. Without `listChanges` the changes are checked and counted but
// not kept. Throws std::invalid_argument saying in a few words what is wrong.
HistoryEntry parseEntry(std::string_view line, std::int64_t previousId, bool listChanges = true);

// The id that a change's line begins with, read without the rest of the line; nothing when
// the line does not begin as a change's line does.
std::optional<std::int64_t> leadingId(std::string_view line);

}  // namespace tav
