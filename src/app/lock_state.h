#pragma once
// Caps Lock, Num Lock and Scroll Lock for the status bar's indicators.

#include <functional>
#include <optional>

namespace tav::ui {

struct LockState {
  bool caps = false;
  bool num = false;
  bool scroll = false;
  bool operator==(const LockState&) const = default;
};

// What the window system says, or nothing when it cannot tell (then the frame follows
// the lock keys it sees itself).
std::optional<LockState> queryLockState();

// Tests stand in for the window system; an empty function puts the real query back.
void setLockStateQuery(std::function<std::optional<LockState>()> query);

}  // namespace tav::ui
