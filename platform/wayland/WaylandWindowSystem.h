#pragma once

#include "platform/window/WindowSystem.h"

#include <functional>
#include <memory>

namespace platform {

// The window system on a wlroots desktop (sway and others): Qt runs on the compositor's
// XWayland, and the clock is a layer-shell surface of the program's own Wayland connection,
// which that desktop places and keeps on top where it keeps no X11 window. Null unless Qt runs
// on xcb in a Wayland session whose compositor offers the layer shell; call once the
// application object exists. lost runs once if the compositor goes away.
std::unique_ptr<WindowSystem> CreateWaylandWindowSystem(std::function<void()> lost);

} // namespace platform
