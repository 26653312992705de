// Which change Undo and Redo take, and how an undo is told, over histories written as the
// steps that made them: what the command line and the desktop program both ask.
#include <gtest/gtest.h>

#include "history/undo.h"

namespace tav {
namespace {

// "set" is a change; "u3" an undo of change 3. Ids count up from `first`.
std::vector<HistoryEntry> historyOf(const std::vector<std::string>& steps, std::int64_t first = 1) {
  std::vector<HistoryEntry> entries;
  for (const std::string& step : steps) {
    HistoryEntry& e = entries.emplace_back();
    e.id = first++;
    e.action.kind = step[0] == 'u' ? kUndoKind : step;
    if (step[0] == 'u') e.action.undoes = std::stoll(step.substr(1));
  }
  return entries;
}

TEST(UndoRule, UndoGoesBackAndRedoForward) {
  struct Case {
    std::string name;
    std::vector<std::string> steps;
    std::optional<std::int64_t> undo, redo;  // the change Undo takes, the undo Redo takes back
    std::int64_t first = 1;
  };
  const std::vector<Case> cases{
      {"no change", {}, {}, {}},
      {"three changes", {"set", "set", "set"}, 3, {}},
      {"one undone", {"set", "set", "set", "u3"}, 2, 4},
      {"two undone", {"set", "set", "set", "u3", "u2"}, 1, 5},
      {"all undone", {"set", "set", "set", "u3", "u2", "u1"}, {}, 6},
      {"one redone", {"set", "set", "set", "u3", "u2", "u5"}, 2, 4},
      {"both redone", {"set", "set", "set", "u3", "u2", "u5", "u4"}, 3, {}},
      {"redone, then undone anew", {"set", "u1", "u2", "u1"}, {}, 4},
      {"a new change ends what can be redone", {"set", "set", "u2", "adjust"}, 4, {}},
      {"an older change undone by its id", {"set", "set", "u1"}, 2, 3},
      {"an undo of a change no longer kept", {"u4", "set"}, 6, {}, 5},
      {"its redo", {"u4", "u5"}, {}, {}, 5},
  };
  for (const Case& c : cases) {
    const auto entries = historyOf(c.steps, c.first);
    EXPECT_EQ(changeToUndo(entries), c.undo) << c.name;
    EXPECT_EQ(undoToRedo(entries), c.redo) << c.name;
  }
}

TEST(UndoRule, AnUndoIsToldByTheChangeItActsOn) {
  const auto entries = historyOf({"set", "set", "u2", "u3", "u4", "u1"});
  const std::vector<std::string> told{"set", "set", "undo of 2", "redo of 2", "undo of 2", "undo of 1"};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(describeChange(entries, entries[i]), told[i]) << i;
  const auto trimmed = historyOf({"u4", "u5"}, 5);  // change 4 no longer kept
  EXPECT_EQ(describeChange(trimmed, trimmed[1]), "redo of 4");
}

}  // namespace
}  // namespace tav
