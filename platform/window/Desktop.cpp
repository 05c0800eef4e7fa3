#include "platform/window/Desktop.h"

#include "platform/window/QtWindowSystem.h"

namespace platform {
namespace {

std::unique_ptr<WindowSystem>& installed() {
    static std::unique_ptr<WindowSystem> system = std::make_unique<QtWindowSystem>();
    return system;
}

} // namespace

WindowSystem& Desktop() {
    return *installed();
}

std::unique_ptr<WindowSystem> InstallWindowSystem(std::unique_ptr<WindowSystem> system) {
    if (!system)
        system = std::make_unique<QtWindowSystem>();
    return std::exchange(installed(), std::move(system));
}

} // namespace platform
