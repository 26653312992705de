#pragma once
// A desktop session ends its programs with SIGTERM when the user logs out. Left to the
// system, the signal would end the program where it stands and lose what File/Exit saves.

#include <functional>

class QObject;

namespace tav {

// From now on SIGTERM runs `end` in the event loop, once the current event is done, for as
// long as `context` lives. A later call takes the place of an earlier one.
void onTermination(QObject* context, std::function<void()> end);

}  // namespace tav
