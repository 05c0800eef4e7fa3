#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace platform {

class ChangedRects;

// A control that keeps its finished picture between compositions, for a window that the
// window system shows itself: it composes when asked and says what changed.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // The finished picture, the control's size in device pixels at the window's ratio,
    // Format_RGB32; null while it has none.
    virtual const QImage* Picture() const = 0;
    // Composes Picture() and returns the rectangles that differ from the previous
    // composition; null when composing failed (the error box follows).
    virtual const ChangedRects* ComposePicture() = 0;
    // How many compositions there have been by any path: one the caller missed means that
    // what it last sent is no longer the previous picture.
    virtual std::uint64_t Compositions() const = 0;
    // The picture without the parts that move from one composition to the next, the size
    // and format of Picture(), composed when asked; null when the source cannot tell them
    // apart.
    virtual QImage StillPicture() { return {}; }
    // Every pixel of the picture that the moving parts can cover at any time.
    virtual QRegion MovingArea() const { return {}; }
};

// A top-level window shown with its key colour cut out, as its window system shows it: the
// window holds it, and its controls reach it through the window (KeyedHost).
class KeyedWindow {
public:
    virtual ~KeyedWindow() = default;
    // Asks for a control of the window to reach the screen again, all of it.
    virtual void Invalidate(QWidget* control) = 0;
    // Whether a paint of the window's controls by Qt now would reach the screen.
    virtual bool QtPaintShows() const = 0;
    // Hands on the picture that Qt's paint of a control has just put on the screen.
    virtual void PictureShown(const QWidget* control, const QImage& picture) = 0;
};

// A top-level window that holds the keyed-window object its window system handed out.
class KeyedHost {
public:
    // Null while the window is not shown keyed.
    virtual KeyedWindow* Keyed() const = 0;

protected:
    ~KeyedHost() = default;
};

// What the program asks of the desktop and its window manager. One backend serves the
// program, installed by main: X11 through xcb, the layer shell on wlroots, or Qt's own where
// X11 is not (offscreen, Wayland's Qt platform).
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Shows a top-level window with the key colour cut out; call before it is first shown.
    // The window keeps the object for as long as it is shown so.
    virtual std::unique_ptr<KeyedWindow> ShowKeyed(QWidget* window, QRgb key) = 0;
    // Keeps the window out of the taskbar, the pager and the window switcher.
    virtual void EnsureSkipTaskbar(QWidget* window) = 0;
    // Calls the function when the desktop changes the window's state or maps it again.
    virtual void WatchWindowState(QWidget* window, std::function<void()> changed) = 0;
    // Turns stay-on-top on or off; a shown window changes without being unmapped.
    virtual void SetStaysOnTop(QWidget* window, bool onTop) = 0;
    // Keeps a stay-on-top window above the others where no window manager does.
    virtual void KeepOnTop(QWidget* window) = 0;
    // Where a shown window is on the screen as the desktop has it; nothing when unknown.
    virtual std::optional<QPoint> ScreenPosition(const QWidget* window) const = 0;
    // The name the desktop's window manager gives itself; empty when unknown.
    virtual QString WindowManagerName() const = 0;
    // Where the pointer is on the screen, for a backend that hands Qt the pointer's events
    // itself; nothing where Qt knows it.
    virtual std::optional<QPoint> PointerPosition() const { return std::nullopt; }
    // Shows a menu of a window's as the window system's own, at a screen position, and
    // returns once it has closed, the chosen item triggered; false: Qt shows it.
    virtual bool RunMenu(QMenu*, const QPoint&) { return false; }
    // The device pixel ratio a keyed window's picture is composed at, for a backend that
    // shows it at a ratio of its own; nothing: the window's, as Qt has it.
    virtual std::optional<double> PixelRatio(const QWidget*) const { return std::nullopt; }
    // Calls the function when PixelRatio() of the window changes.
    virtual void WatchPixelRatio(QWidget*, std::function<void()>) {}
};

} // namespace platform
