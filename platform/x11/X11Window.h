#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

// Puts _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER on a top-level window: on the
// property before the window is first mapped, through the window manager afterwards. Does
// nothing when the state already holds them or off X11.
void EnsureSkipTaskbar(QWidget* window);

// Turns the stay-on-top hint of a top-level window on or off; on a shown window the change
// goes through the window manager without unmapping the window.
void SetStaysOnTop(QWidget* window, bool onTop);

// Calls the function whenever the window manager changes the window's state or maps it
// again, the moments when the skip-taskbar state may have been dropped.
void WatchWindowState(QWidget* window, std::function<void()> changed);

// The name the running X window manager gives itself (_NET_WM_NAME of its
// _NET_SUPPORTING_WM_CHECK window); empty without one or off X11.
QString XWindowManagerName();

// Where a shown top-level window is on the screen as the X server has it, which a window
// manager may have kept from following a move; nothing for a hidden window or off X11.
std::optional<QPoint> ScreenPosition(const QWidget* window);

} // namespace platform

// Before the application object exists: in a Wayland session with an X display that can be
// opened, asks Qt for its X11 platform, since Wayland lets no client place its window or keep
// it on top. Otherwise Qt chooses.
void PreferX11Platform();
// Whether the X display that DISPLAY names accepts a connection.
bool XDisplayOpens();
