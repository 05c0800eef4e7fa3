#include "platform/window/Desktop.h"

#include <QWidget>
#include <stdexcept>

namespace platform {
namespace {

std::unique_ptr<WindowSystem>& installed() {
    // None until main installs one: a program that asked the desktop before would get
    // answers from a backend it never chose.
    static std::unique_ptr<WindowSystem> system;
    return system;
}

} // namespace

WindowSystem& Desktop() {
    if (!installed())
        throw std::logic_error("No window system is installed");
    return *installed();
}

std::unique_ptr<WindowSystem> InstallWindowSystem(std::unique_ptr<WindowSystem> system) {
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
