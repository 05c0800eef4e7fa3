#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>
#include <xcb/xcb.h>

namespace platform::x11 {

class Connection;

// Follows whether a compositing manager runs on a screen, as the owner of its
// _NET_WM_CM_S<screen> selection, through XFixes' selection-owner events on Qt's connection.
class CompositorWatch final : public QAbstractNativeEventFilter {
public:
    // Watches the screen whose root window is root; changed runs whenever the answer changes.
    CompositorWatch(Connection& connection, xcb_window_t root, std::function<void(bool)> changed);
    ~CompositorWatch() override;
    CompositorWatch(const CompositorWatch&) = delete;
    CompositorWatch& operator=(const CompositorWatch&) = delete;

    bool Runs() const { return runs_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

private:
    void update(bool runs);

    xcb_connection_t* c_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    // The first XFixes event code; 0 where the server has no XFixes and only the state at
    // start counts.
    std::uint8_t firstEvent_ = 0;
    bool runs_ = false;
    std::function<void(bool)> changed_;
};

} // namespace platform::x11
