#pragma once

#include "platform/window/WindowSystem.h"

#include <memory>

namespace platform {

// The window system on X11, through Qt's xcb connection: the clock's picture straight to the
// X server, the window manager's states, the stay-on-top guard. Null where Qt does not run
// on X11; call once the application object exists.
std::unique_ptr<WindowSystem> CreateX11WindowSystem();

} // namespace platform

// Before the application object exists: in a Wayland session with an X display that can be
// opened, asks Qt for its X11 platform, since Wayland lets no client place its window or keep
// it on top. Otherwise Qt chooses.
void PreferX11Platform();
// Whether the X display that DISPLAY names accepts a connection.
bool XDisplayOpens();
