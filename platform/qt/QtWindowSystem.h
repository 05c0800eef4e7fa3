#pragma once

#include "platform/window/WindowSystem.h"

namespace platform {

// Qt's own paint, the key colour cut out by the window's mask: the window system where X11
// is not, and the one that widget tests use. It asks nothing of the desktop beyond Qt.
class QtWindowSystem final : public WindowSystem {
public:
    std::unique_ptr<KeyedWindow> ShowKeyed(QWidget* window, QRgb key) override;
    void EnsureSkipTaskbar(QWidget*) override {}
    void WatchWindowState(QWidget*, std::function<void()>) override {}
    void SetStaysOnTop(QWidget* window, bool onTop) override;
    void KeepOnTop(QWidget*) override {}
    std::optional<QPoint> ScreenPosition(const QWidget*) const override { return std::nullopt; }
    QString WindowManagerName() const override { return {}; }
};

// A keyed window that Qt paints, the key pixels cut out by its mask: what another backend
// hands back for a window it cannot show itself. Null for a widget that is not a window.
std::unique_ptr<KeyedWindow> ShowKeyedByMask(QWidget* window, QRgb key);

// Turns a window's stay-on-top hint on or off as Qt does it everywhere: on a shown window
// through its QWindow, which reaches the window manager as a live state change.
void SetStaysOnTopHint(QWidget* window, bool onTop);

} // namespace platform
