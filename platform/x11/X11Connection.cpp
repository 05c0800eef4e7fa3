/*
 * Wraps an xcb connection: finds the root window, caches atoms by name, opens the event door on
 * demand and reports refused requests. Each query here blocks for its reply, which a Reply then
 * frees. The free functions look up the window manager's check window and a widget's native
 * window, giving XCB_WINDOW_NONE when there is none.
 */
#include "platform/x11/X11Connection.h"

#include "platform/x11/EventDoor.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtDebug>
#include <cstring>

namespace platform::x11 {

Connection::Connection(xcb_connection_t* connection) : c_(connection) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

// Defaulted here because the header only forward-declares EventDoor, and unique_ptr needs the
// complete type to delete it.
Connection::~Connection() = default;

EventDoor& Connection::Events() {
    if (!door_)
        door_ = std::make_unique<EventDoor>(c_, root_);
    return *door_;
}

xcb_connection_t* Connection::OfQt() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Connection::Atom(const char* name) {
    if (const auto known = atoms_.find(name); known != atoms_.end())
        return known->second;
    // The 0 (only_if_exists) has the server create an unknown name, so a successful reply carries
    // a real atom.
    auto cookie = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookie, nullptr));
    // A failed round trip is not remembered: the next use asks again.
    if (!reply)
        return xcb_atom_t{XCB_ATOM_NONE};
    atoms_.emplace(name, reply->atom);
    return reply->atom;
}

bool Connection::Check(xcb_void_cookie_t cookie, const char* what) const {
    const Reply<xcb_generic_error_t> error(xcb_request_check(c_, cookie));
    if (!error)
        return true;
    qWarning("velmora: the X server refused to %s (error %d)", what, int(error->error_code));
    return false;
}

xcb_window_t WindowManagerCheck(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check) {
    const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The length is in bytes: one 32-bit window id gives 4, a missing property 0.
    if (!property || xcb_get_property_value_length(property.get()) != 4)
        return XCB_WINDOW_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;
    std::memcpy(&window, xcb_get_property_value(property.get()), sizeof window);
    const Reply<xcb_get_geometry_reply_t> alive(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return alive ? window : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_window_t NativeWindow(QWidget* window) {
    if (!window || !window->isWindow())
        return xcb_window_t{XCB_WINDOW_NONE};
    // Called for its side effect: winId() creates the native window that the next call reads.
    window->winId();
    return ExistingNativeWindow(window);
}

xcb_window_t ExistingNativeWindow(const QWidget* window) {
    QWindow* handle = window ? window->windowHandle() : nullptr;
    // The platform handle is tested first because QWindow::winId() would otherwise create the
    // native window.
    return handle && handle->handle() ? static_cast<xcb_window_t>(handle->winId())
                                      : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace platform::x11
