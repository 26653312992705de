/*
 * Answers queryLockState from the function given to setLockStateQuery when one is set. Otherwise
 * it reads the X11 keyboard indicators, but only in builds with X11 and xcb. Anywhere else, or
 * without an X11 display, it answers nothing.
 */
#include "app/lock_state.h"

#include <QGuiApplication>

#if defined(TAVROLIN_HAVE_X11) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
// After every Qt header: Xlib defines macros that clash with Qt's names.
#include <X11/XKBlib.h>
#define TAVROLIN_ASK_X11 1
#endif

namespace tav::ui {
namespace {

std::function<std::optional<LockState>()>& testQuery() {
  static std::function<std::optional<LockState>()> query;
  return query;
}

std::optional<LockState> systemLockState() {
#ifdef TAVROLIN_ASK_X11
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return std::nullopt;
  const auto on = [display](const char* name) -> std::optional<bool> {
    int state = 0;
    // With True, a name the server does not know gives atom 0 and no new atom, so that lock counts
    // as unknown.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr)) return std::nullopt;
    return state != 0;
  };
  const auto caps = on("Caps Lock");
  const auto num = on("Num Lock");
  // A state is given only when Caps and Num are both known; an unknown Scroll Lock counts as off.
  if (!caps || !num) return std::nullopt;
  return LockState{*caps, *num, on("Scroll Lock").value_or(false)};
#else
  return std::nullopt;
#endif
}

}  // namespace

std::optional<LockState> queryLockState() { return testQuery() ? testQuery()() : systemLockState(); }

void setLockStateQuery(std::function<std::optional<LockState>()> query) { testQuery() = std::move(query); }

}  // namespace tav::ui
