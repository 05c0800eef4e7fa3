#pragma once

#include "KeyShape.h"

#include <QAbstractNativeEventFilter>
#include <QSize>
#include <vector>
#include <xcb/xcb.h>

namespace platform::x11 {

class Connection;

// A small override-redirect window that shows what moves inside a shaped window's
// see-through holes (the hands over them), kept exactly at the window's place and directly
// below it, so that it is seen through the holes and the window's own shape never changes.
// Presses on its pixels, and the pointer's entering and leaving them, reach the window, as they
// do on a colour key's other pixels.
class HoleWindow final : public QAbstractNativeEventFilter {
public:
    // For the window (a top-level of Qt's) on the screen whose root is root.
    HoleWindow(Connection& connection, xcb_window_t window, xcb_window_t root);
    ~HoleWindow() override;
    HoleWindow(const HoleWindow&) = delete;
    HoleWindow& operator=(const HoleWindow&) = delete;

    // Shows the pixmap (of the window's depth and size) as its background; false when the
    // server refused the window.
    bool Prepare(xcb_pixmap_t pixmap, std::uint8_t depth, QSize size);
    // Replaces its shape: only these pixels show. The rectangles are YX-banded.
    void SetShape(const std::vector<ShapeRect>& rects);
    // Repaints a rectangle from the pixmap.
    void Repaint(xcb_gcontext_t gc, xcb_pixmap_t pixmap, const xcb_rectangle_t& r);
    // Takes the window's place, stacking and map state now.
    void Follow();
    xcb_window_t Id() const { return hole_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

private:
    // The window's ancestor that is a child of the root: the frame a window manager put it in.
    xcb_window_t topOf(xcb_window_t w) const;
    void restack();
    // Whether the event came only because this asked for the root's substructure.
    bool onlyOurs(const xcb_generic_event_t* event) const;
    void destroy();

    Connection& x_;
    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_window_t root_;
    xcb_window_t top_ = XCB_WINDOW_NONE;
    xcb_window_t hole_ = XCB_WINDOW_NONE;
    std::uint8_t depth_ = 0;
    QSize size_;
    bool mapped_ = false;
    // The XInput extension's events, where the server has it.
    std::uint8_t xiOpcode_ = 0;
    // What the program selected on the root before.
    std::uint32_t rootMask_ = 0;
};

} // namespace platform::x11
