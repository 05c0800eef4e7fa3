#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <xcb/xcb.h>

namespace platform::x11 {

class Connection;

// Follows whether a compositing manager runs on a screen, as the owner of its
// _NET_WM_CM_S<screen> selection, through XFixes' selection-owner events on Qt's connection.
// A new owner counts once it has redirected the root's children: a compositor takes the
// selection some time before it composites, and a window that counted on it in between would
// show its see-through pixels black.
class CompositorWatch final {
public:
    // Watches the screen whose root window is root; changed runs whenever the answer changes.
    CompositorWatch(Connection& connection, xcb_window_t root, std::function<void(bool)> changed);
    ~CompositorWatch();
    CompositorWatch(const CompositorWatch&) = delete;
    CompositorWatch& operator=(const CompositorWatch&) = delete;

    bool Runs() const { return runs_; }

private:
    void selectionChanged(const xcb_generic_event_t* event);
    void update(bool runs);
    // Waits, polling, until the root's children are redirected.
    void awaitRedirection();
    void poll();
    bool redirected() const;
    void endProbe();

    Connection& x_;
    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    // The first XFixes event code; 0 where the server has no XFixes and only the state at
    // start counts.
    std::uint8_t firstEvent_ = 0;
    // Its place at the connection's event door.
    int watch_ = 0;
    bool composite_ = false;
    bool runs_ = false;
    bool constructed_ = false;
    // A mapped, wholly shaped-out child of the root at the root's depth, which only a
    // compositor redirects (the clock's own 32-bit windows the server redirects itself).
    xcb_window_t probe_ = XCB_WINDOW_NONE;
    QTimer poll_;
    QElapsedTimer waited_;
    std::function<void(bool)> changed_;
};

} // namespace platform::x11
