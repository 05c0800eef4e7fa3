/*
 * Adds an atom cache and error checks to an xcb connection, and finds the X windows of Qt widgets.
 * Atom, on a name not yet cached, and Check both block until the server answers. The connection is
 * not closed here, so its owner must keep it open while this is used.
 */
#include "X11Connection.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtDebug>
#include <cstring>

namespace platform::x11 {

Connection::Connection(xcb_connection_t* connection) : c_(connection) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

xcb_connection_t* Connection::OfQt() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Connection::Atom(const char* name) {
    if (const auto known = atoms_.find(name); known != atoms_.end())
        return known->second;
    auto cookie = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookie, nullptr));
    // A failed round trip is not remembered: the next use asks again.
    if (!reply)
        return xcb_atom_t{XCB_ATOM_NONE};
    atoms_.emplace(name, reply->atom);
    return reply->atom;
}

bool Connection::Check(xcb_void_cookie_t cookie, const char* what) const {
    // Only a cookie from a _checked request works here; the error of an unchecked one arrives
    // among the events instead.
    const Reply<xcb_generic_error_t> error(xcb_request_check(c_, cookie));
    if (!error)
        return true;
    qWarning("velmora: the X server refused to %s (error %d)", what, int(error->error_code));
    return false;
}

xcb_window_t NativeWindow(QWidget* window) {
    if (!window || !window->isWindow())
        return xcb_window_t{XCB_WINDOW_NONE};
    // Called for its side effect: winId() creates the native window.
    window->winId();
    return ExistingNativeWindow(window);
}

xcb_window_t ExistingNativeWindow(const QWidget* window) {
    QWindow* handle = window ? window->windowHandle() : nullptr;
    // QWindow::winId() would create a missing platform window, so handle() is tested first.
    return handle && handle->handle() ? static_cast<xcb_window_t>(handle->winId())
                                      : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace platform::x11
