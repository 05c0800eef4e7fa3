#pragma once

#include "platform/window/WindowSystem.h"

#include <memory>

namespace platform {

// The window system in use: the one installed, or Qt's own.
WindowSystem& Desktop();
// Installs the program's window system (null: Qt's own) and returns the one it replaces.
std::unique_ptr<WindowSystem> InstallWindowSystem(std::unique_ptr<WindowSystem> system);

} // namespace platform
