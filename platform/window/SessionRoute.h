#pragma once

#include <QString>

namespace platform {

// Whether the desktop honours what the clock asks of its window: its own position, staying
// on top, no frame. Qt's Wayland shells place no window, and the X window
// managers of wlroots compositors and weston tile or frame an XWayland window and ignore its
// placement and state hints; every X11 window manager and KWin's and mutter's XWayland
// managers honour them. xWindowManager is the name the X window manager gives itself.
bool DesktopPlacesClock(const QString& platformName, bool waylandSession,
                        const QString& xWindowManager);

// Whether a drag of the clock must go through the compositor's own move: weston's X window
// manager places a window where it first maps and moves it only in a move it started.
bool CompositorMovesClock(const QString& platformName, bool waylandSession,
                          const QString& xWindowManager);

// The text that tells the user so; the compositor's name when it is known.
QString CannotPlaceClockMessage(const QString& xWindowManager);

// Whether the program runs in a Wayland session (through XWayland or not).
bool WaylandSession();

// Once the event loop runs: where this desktop cannot place the clock, says so once in the
// error box rather than leaving the user to wonder at a framed square.
void WarnWhereDesktopCannotPlaceClock();

} // namespace platform
