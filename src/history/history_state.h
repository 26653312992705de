#pragma once
// What the Change History window remembers and decides, without any window: the changes of
// the open league's history newest first, the one chosen with its ratings beside what the
// league holds now, what Undo and Redo would take (by the rules of undo.h, as tavrolin-cli
// undo and redo take them), and the ratings that stopped the last of them. The window copies
// in the user's choice and draws out the rest.
//
// Typical use:
//   HistoryState state;
//   state.load(file);                      // and again whenever the history changes
//   state.choose(file, id);                // a row chosen, or none
//   if (auto step = state.undoStep()) if (ask(step->question())) state.run(file, *step);
//   for (std::size_t i = 0; i < state.ratings().size(); ++i) show(state.ratings().row(i));

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/undo.h"
#include "playerfile/league.h"
#include "playerfile/player_file.h"

namespace tav {

// Ratings of a change beside their records as the league holds them now.
class RatedChanges {
 public:
  // One rating as a row shows it; name and position are empty when the record is gone.
  struct Row {
    std::uint32_t record = 0;
    std::string name, position, rating;
    int oldValue = 0, newValue = 0;
    std::optional<int> now;  // none: the league no longer holds the record
  };

  RatedChanges() = default;
  // Reads each record of `changes` (in file order) once.
  RatedChanges(LeagueReader& league, std::vector<RatingChange> changes);

  std::size_t size() const { return changes_.size(); }
  bool empty() const { return changes_.empty(); }
  Row row(std::size_t i) const;

 private:
  std::vector<RatingChange> changes_;
  std::vector<std::pair<std::uint32_t, std::optional<PlayerRecord>>> records_;  // by index
};

class HistoryState {
 public:
  // A row of the list, as tavrolin-cli history prints it.
  struct Change {
    std::int64_t id = 0;
    std::string time, source, what;
    std::size_t players = 0, ratings = 0;
    bool undone = false;
  };

  // What Undo or Redo would do now.
  struct Step {
    bool redo = false;
    std::int64_t target = 0;  // the change undone; of a redo, the undo taken back
    std::int64_t change = 0;  // the change taken back or given back
    std::string what;         // that change's description; empty when the history no longer keeps it
    std::size_t ratings = 0, players = 0;
    // "Undo change 12: make-changes QB speed=4, 34 ratings of 18 players?"
    std::string question() const;
  };

  // Reads the history of the league open in `file` anew; the change chosen stays chosen,
  // its ratings read again, while the history keeps it. A history that cannot be read
  // leaves the list empty and problem() saying why.
  void load(PlayerFile& file);
  // No league open: nothing to list.
  void clear();

  // The league's name, as the window names it.
  const std::string& league() const { return league_; }
  // Why the history could not be read; empty when it could.
  const std::string& problem() const { return problem_; }
  // Newest first.
  const std::vector<Change>& changes() const { return changes_; }

  // Chooses change `id` (none: no choice, Undo then takes the latest change) and reads its
  // ratings. A change the history does not keep chooses none. The conflicts go.
  void choose(PlayerFile& file, std::optional<std::int64_t> id);
  std::optional<std::int64_t> chosen() const { return chosen_; }
  // The chosen change's ratings, beside the league as it stands.
  const RatedChanges& ratings() const { return ratings_; }

  // Undo of the chosen change, or of the latest that is neither an undo nor undone when none
  // is chosen (`latest` ignores the choice); none when there is nothing it may undo.
  std::optional<Step> undoStep(bool latest = false) const;
  // Redo of the latest undo that still stands; none when nothing may be redone.
  std::optional<Step> redoStep() const;
  // Why Undo of the latest has nothing to take: "Nothing to undo: ...".
  std::string nothingToUndo() const;

  // Does `step` in `file` through the one undo of every front end, recorded in the history
  // as the desktop program's, then reads the history anew and chooses nothing. When ratings
  // in the way refuse it, nothing is written and conflicts() lists them. A redo refuses
  // (UndoRefused) when the history no longer offers the one asked about. Throws as
  // undoChange() does.
  UndoResult run(PlayerFile& file, const Step& step);
  // The ratings that held neither their old nor their new value when the last step ran.
  const RatedChanges& conflicts() const { return conflicts_; }
  // The step they refused.
  const std::optional<Step>& refused() const { return refused_; }

 private:
  // Reads the ratings of the chosen change; a change the history no longer keeps chooses none.
  void readChosen(PlayerFile& file);

  std::vector<HistoryEntry> entries_;  // oldest first, the ratings counted only
  std::vector<Change> changes_;
  std::string league_;
  std::string problem_;
  std::optional<std::int64_t> chosen_;
  RatedChanges ratings_;
  RatedChanges conflicts_;
  std::optional<Step> refused_;
};

}  // namespace tav
