#pragma once

#include "platform/window/KeyShape.h"

#include <QSize>
#include <vector>
#include <xcb/xcb.h>

namespace platform::x11 {

class Connection;

// A small override-redirect window over what moves inside a shaped window's see-through
// holes (the hands over them), kept exactly at the window's place and directly next to it, so
// that the window's own shape never changes. Presses on its pixels, and the pointer's entering
// and leaving them, reach the window, as they do on a colour key's other pixels.
class HoleWindow final {
public:
    enum class Kind {
        // Shows those pixels from the window's pixmap, directly below the window, seen
        // through the holes: no compositor blends the window's alpha.
        Picture,
        // Takes presses on those pixels only, directly above the window: a compositor shows
        // them through alpha, and the window's input shape leaves the holes to what is below.
        Input,
    };

    // For the window (a top-level of Qt's) on the screen whose root is root.
    HoleWindow(Connection& connection, xcb_window_t window, xcb_window_t root);
    ~HoleWindow();
    HoleWindow(const HoleWindow&) = delete;
    HoleWindow& operator=(const HoleWindow&) = delete;

    // A window of the kind at the size; a Picture shows the pixmap (of the window's depth and
    // size) as its background. A window of another kind at the same size hands on its shape
    // and goes once DropReplaced() is called, so that the window's new shapes can come first;
    // else the shape starts empty. False when the server refused the window.
    bool Prepare(Kind kind, xcb_pixmap_t pixmap, std::uint8_t depth, QSize size);
    void DropReplaced();
    // Whether the last Prepare() left the shape empty rather than as it was.
    bool StartsEmpty() const { return startsEmpty_; }
    // Replaces its shape: only these pixels show, or take presses. The rectangles are
    // YX-banded.
    void SetShape(const std::vector<ShapeRect>& rects);
    // Repaints a rectangle from the pixmap.
    void Repaint(xcb_gcontext_t gc, xcb_pixmap_t pixmap, const xcb_rectangle_t& r);
    // Takes the window's place, stacking and map state now.
    void Follow();
    // The shape that says which pixels are its own: bounding or input.
    std::uint8_t ShapeKind() const;

private:
    // An event from the connection's door; true when only this asked for it.
    bool onEvent(xcb_generic_event_t* event);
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
    xcb_window_t replaced_ = XCB_WINDOW_NONE;
    Kind kind_ = Kind::Picture;
    std::uint8_t depth_ = 0;
    QSize size_;
    bool mapped_ = false;
    bool startsEmpty_ = true;
    // The XInput extension's events, where the server has it.
    std::uint8_t xiOpcode_ = 0;
    // Its places at the connection's event door.
    std::vector<int> watches_;
};

} // namespace platform::x11
