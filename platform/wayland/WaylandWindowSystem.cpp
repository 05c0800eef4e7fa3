#include "platform/wayland/WaylandWindowSystem.h"

#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/window/QtWindowSystem.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <cstdio>

namespace platform {
namespace {

using namespace wayland;

class WaylandWindowSystem final : public WindowSystem {
public:
    explicit WaylandWindowSystem(std::unique_ptr<Connection> connection)
        : connection_(std::move(connection)) {}

    void ShowKeyed(QWidget* window, QRgb key) override {
        if (!window || !window->isWindow() || LayerSurface::Of(window))
            return;
        // Qt keeps the window as a widget and never maps it on the X server: its picture and
        // input go through the layer surface.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->setUpdatesEnabled(false);
        new LayerSurface(window, key, *connection_);
    }
    bool Invalidate(const QWidget* widget, const QRect& rect) override {
        LayerSurface* surface = widget ? LayerSurface::Of(widget->window()) : nullptr;
        if (!surface)
            return qt_.Invalidate(widget, rect);
        const QRect visible = rect & widget->rect();
        if (!visible.isEmpty())
            surface->Invalidate(visible.translated(widget->mapTo(widget->window(), QPoint())));
        return true;
    }
    bool QtPaintShows(const QWidget* widget) const override {
        return !widget || !LayerSurface::Of(widget->window());
    }
    void PictureShown(const QWidget* control, const QImage& picture) override {
        if (control && !LayerSurface::Of(control->window()))
            qt_.PictureShown(control, picture);
    }
    // A layer surface is in no task list, pager or switcher, and no window manager changes it.
    void EnsureSkipTaskbar(QWidget*) override {}
    void WatchWindowState(QWidget*, std::function<void()>) override {}
    void SetStaysOnTop(QWidget* window, bool onTop) override {
        if (LayerSurface* surface = LayerSurface::Of(window))
            surface->SetOnTop(onTop);
        else
            qt_.SetStaysOnTop(window, onTop);
    }
    void KeepOnTop(QWidget*) override {}
    std::optional<QPoint> ScreenPosition(const QWidget* window) const override {
        const LayerSurface* surface = LayerSurface::Of(window);
        if (!surface || !surface->Shown())
            return std::nullopt;
        return surface->Position();
    }
    QString WindowManagerName() const override { return QStringLiteral("wlr layer shell"); }
    bool RunMenu(QMenu* menu, const QPoint& at) override {
        QWidget* owner = menu ? menu->parentWidget() : nullptr;
        LayerSurface* surface = owner ? LayerSurface::Of(owner->window()) : nullptr;
        return surface && surface->RunMenu(menu, at);
    }
    std::optional<double> PixelRatio(const QWidget* window) const override {
        const LayerSurface* surface = LayerSurface::Of(window);
        if (!surface)
            return std::nullopt;
        return surface->PixelRatio();
    }
    void WatchPixelRatio(QWidget* window, std::function<void()> changed) override {
        if (LayerSurface* surface = LayerSurface::Of(window))
            surface->WatchPixelRatio(std::move(changed));
    }
    std::optional<QPoint> PointerPosition() const override {
        // The one window with a surface of its own is the clock's.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (const LayerSurface* surface = LayerSurface::Of(window))
                return surface->PointerPosition();
        return std::nullopt;
    }

private:
    std::unique_ptr<Connection> connection_;
    QtWindowSystem qt_;
};

} // namespace

std::unique_ptr<WindowSystem> CreateWaylandWindowSystem(std::function<void()> lost) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return nullptr;
    std::unique_ptr<wayland::Connection> connection = wayland::Connection::Open();
    if (!connection)
        return nullptr;
    connection->OnOutputsChanged([] { LayerSurface::OutputsChanged(); });
    connection->OnLost([lost = std::move(lost)] {
        std::fputs("velmora: the Wayland compositor has gone away; the program ends\n", stderr);
        if (lost)
            lost();
    });
    return std::make_unique<WaylandWindowSystem>(std::move(connection));
}

} // namespace platform
