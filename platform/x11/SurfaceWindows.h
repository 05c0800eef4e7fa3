#pragma once

#include "platform/x11/FramePlan.h"

#include <QSize>
#include <cstdint>
#include <memory>
#include <xcb/xcb.h>

class QScreen;

namespace platform::x11 {

class Connection;
class HoleWindow;

// How the server takes a keyed window on the screen: not at all (a pixel layout this does not
// write, no shape extension, a depth for Qt's window other than 24 or 32), or with the visual
// that Qt gives a window without or with alpha.
enum class KeyedVisual { None, Opaque, Translucent };
KeyedVisual KeyedVisualOf(xcb_connection_t* c, QScreen* screen);

// The native windows of a keyed surface. Inside Qt's window lies a child window of the same
// size and visual that shows the picture and lets every input event through to its parent:
// its background is a server-side pixmap that always holds the current frame, so the X server
// itself repaints anything that becomes visible. On the root lies a window that is never
// mapped, where the shape is worked out. With them go the GC and the hole window of the route
// that has one.
class SurfaceWindows final : public RouteWindows {
public:
    explicit SurfaceWindows(Connection& connection);
    ~SurfaceWindows();
    SurfaceWindows(const SurfaceWindows&) = delete;
    SurfaceWindows& operator=(const SurfaceWindows&) = delete;

    enum class Prepared {
        // The windows and pixmap stand as they were.
        Same,
        // A new pixmap, for a new size or a new parent: the frame starts again.
        New,
        // The server refused them, or the parent is gone: nothing shows.
        Failed,
    };
    // The windows for Qt's native window (parent) at its size in device pixels.
    Prepared Prepare(xcb_window_t parent, QSize size);
    // Frees what it holds; the child only while parent is still Qt's window for it (a window
    // of Qt's that is gone took the child with it).
    void Release(xcb_window_t currentParent);

    x11::Connection& Server() const { return x_; }
    xcb_connection_t* Xcb() const { return c_; }
    xcb_window_t Parent() const { return parent_; }
    xcb_window_t Child() const { return child_; }
    xcb_window_t Shaper() const { return shaper_; }
    xcb_window_t Root() const { return root_; }
    xcb_pixmap_t Pixmap() const { return pixmap_; }
    std::uint8_t Depth() const { return depth_; }
    QSize Size() const { return size_; }
    xcb_gcontext_t Gc();
    // The hole window, where the route has one.
    HoleWindow* Hole() const { return hole_.get(); }

    bool PrepareHole(HoleKind kind) override;
    bool HoleStartsEmpty() const override;
    void DropHole() override;
    void ResetInputShape() override;

private:
    // A window of the given size on the parent, or none when the server refused it.
    xcb_window_t createWindow(xcb_window_t parent, std::uint16_t w, std::uint16_t h,
                              std::uint32_t mask, std::uint32_t value, const char* what);

    x11::Connection& x_;
    xcb_connection_t* c_;
    xcb_window_t parent_ = XCB_WINDOW_NONE;
    xcb_window_t child_ = XCB_WINDOW_NONE;
    xcb_window_t shaper_ = XCB_WINDOW_NONE;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_pixmap_t pixmap_ = XCB_PIXMAP_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    std::uint8_t depth_ = 0;
    std::uint8_t gcDepth_ = 0;
    QSize size_;
    std::unique_ptr<HoleWindow> hole_;
};

} // namespace platform::x11
