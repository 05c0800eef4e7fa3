/*
 * Puts a window on a layer surface and answers later calls about it, while Qt itself stays on xcb.
 * The factory opens the connection, hooks its two callbacks and hands it to the window system,
 * which owns it from then on. ShowKeyed has to come first: the other calls find its surface again
 * by comparing their window with the surface's parent. For a different window, or once the surface
 * is destroyed, they fall back to a window hint, an empty answer or nothing at all.
 */
#include "platform/wayland/WaylandWindowSystem.h"

#include "platform/qt/QtWindowSystem.h"
#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/WaylandConnection.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <cstdio>

namespace platform {
namespace {

using namespace wayland;

// The keyed window of a layer surface, which the window owns as Qt's child.
class LayerKeyed final : public KeyedWindow {
public:
    explicit LayerKeyed(LayerSurface* surface) : surface_(surface) {}

    // With the surface gone, the request becomes an ordinary Qt update of the control.
    void Invalidate(QWidget* control) override {
        if (!surface_) {
            control->update();
            return;
        }
        // The surface takes the window's logical coordinates: a control of 30 by 40 placed at (10,
        // 20) gives the rectangle (10, 20, 30, 40), however deeply it is nested.
        const QRect logical =
            control->rect().translated(control->mapTo(control->window(), QPoint()));
        if (!logical.isEmpty())
            surface_->Invalidate(logical);
    }
    bool QtPaintShows() const override { return !surface_; }
    void PictureShown(const QWidget*, const QImage&) override {}

private:
    QPointer<LayerSurface> surface_;
};

class WaylandWindowSystem final : public WindowSystem {
public:
    explicit WaylandWindowSystem(std::unique_ptr<Connection> connection)
        : connection_(std::move(connection)) {}

    std::unique_ptr<KeyedWindow> ShowKeyed(QWidget* window, QRgb key) override {
        if (!window || !window->isWindow())
            return nullptr;
        // Qt keeps the window as a widget and never maps it on the X server: its picture and
        // input go through the layer surface.
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->setUpdatesEnabled(false);
        // Both shown_ and the returned LayerKeyed merely watch the surface through a QPointer,
        // which turns null when the window deletes it. Another call moves shown_ to the new
        // surface, and clockSurface then no longer finds the earlier window.
        shown_ = new LayerSurface(window, key, *connection_);
        return std::make_unique<LayerKeyed>(shown_);
    }
    // A layer surface is in no task list, pager or switcher, and no window manager changes it.
    void EnsureSkipTaskbar(QWidget*) override {}
    void WatchWindowState(QWidget*, std::function<void()>) override {}
    void SetStaysOnTop(QWidget* window, bool onTop) override {
        if (LayerSurface* surface = clockSurface(window))
            surface->SetOnTop(onTop);
        else
            SetStaysOnTopHint(window, onTop);
    }
    void KeepOnTop(QWidget*) override {}
    std::optional<QPoint> ScreenPosition(const QWidget* window) const override {
        const LayerSurface* surface = clockSurface(window);
        if (!surface || !surface->Shown())
            return std::nullopt;
        return surface->Position();
    }
    QString WindowManagerName() const override { return QStringLiteral("wlr layer shell"); }
    // False, with no menu run here, for a null menu, one without a parent widget, or one whose
    // parent sits in a window other than the clock's.
    bool RunMenu(QMenu* menu, const QPoint& at) override {
        QWidget* owner = menu ? menu->parentWidget() : nullptr;
        LayerSurface* surface = owner ? clockSurface(owner->window()) : nullptr;
        return surface && surface->RunMenu(menu, at);
    }
    std::optional<double> PixelRatio(const QWidget* window) const override {
        const LayerSurface* surface = clockSurface(window);
        if (!surface)
            return std::nullopt;
        return surface->PixelRatio();
    }
    // For a window without the surface the callback is dropped and never runs.
    void WatchPixelRatio(QWidget* window, std::function<void()> changed) override {
        if (LayerSurface* surface = clockSurface(window))
            surface->WatchPixelRatio(std::move(changed));
    }
    std::optional<QPoint> PointerPosition() const override {
        if (!shown_)
            return std::nullopt;
        return shown_->PointerPosition();
    }

private:
    // The surface of the window shown keyed last, the clock's; null for any other window.
    LayerSurface* clockSurface(const QWidget* window) const {
        return shown_ && window && shown_->parent() == window ? shown_.data() : nullptr;
    }

    std::unique_ptr<Connection> connection_;
    QPointer<LayerSurface> shown_;
};

} // namespace

std::unique_ptr<WindowSystem> CreateWaylandWindowSystem(std::function<void()> lost) {
    // Checked before Open, so that a session that does not qualify makes no connection at all.
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return nullptr;
    std::unique_ptr<wayland::Connection> connection = wayland::Connection::Open();
    if (!connection)
        return nullptr;
    connection->OnOutputsChanged([] { LayerSurface::OutputsChanged(); });
    // The closure owns the caller's function, which may be empty, hence the test before the call.
    connection->OnLost([lost = std::move(lost)] {
        std::fputs("velmora: the Wayland compositor has gone away; the program ends\n", stderr);
        if (lost)
            lost();
    });
    return std::make_unique<WaylandWindowSystem>(std::move(connection));
}

} // namespace platform
