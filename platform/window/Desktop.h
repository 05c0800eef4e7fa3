#pragma once

#include "platform/window/WindowSystem.h"

#include <memory>
#include <utility>
#include <vector>

class QWidget;

namespace platform {

// The window system that main installed; throws std::logic_error before.
WindowSystem& Desktop();
// Installs the program's window system (null: none) and returns the one it replaces.
std::unique_ptr<WindowSystem> InstallWindowSystem(std::unique_ptr<WindowSystem> system);

// The window's controls that keep their own picture, each with its widget.
std::vector<std::pair<PictureSource*, const QWidget*>> PictureSourcesOf(const QWidget& window);

} // namespace platform
