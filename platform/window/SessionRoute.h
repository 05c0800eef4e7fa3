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

// The text that tells the user so; the compositor's name when it is known.
QString CannotPlaceClockMessage(const QString& xWindowManager);

// Once the event loop runs: where this desktop cannot place the clock, says so once in the
// error box rather than leaving the user to wonder at a framed square.
void WarnWhereDesktopCannotPlaceClock();

} // namespace platform
