#include "platform/window/Desktop.h"

#include "platform/window/QtWindowSystem.h"

#include <QWidget>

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

std::vector<std::pair<PictureSource*, const QWidget*>> PictureSourcesOf(const QWidget& window) {
    std::vector<std::pair<PictureSource*, const QWidget*>> sources;
    for (QObject* child : window.children()) {
        // The control classes carry no meta-object of their own, so no qobject_cast.
        auto* source = dynamic_cast<PictureSource*>(child);
        if (source && child->isWidgetType())
            sources.emplace_back(source, static_cast<const QWidget*>(child));
    }
    return sources;
}

} // namespace platform
