/*
 * Talks to the X server and the window manager over the xcb connection Qt already holds, for
 * window states, the manager's name and a window's real position. Queries intern the atoms they
 * need, send a request and block for its reply; without a connection or an answer they give an
 * empty result. State changes travel the other way: one shared event filter matches incoming
 * events against the registered windows and queues their callbacks. The two global functions at
 * the end use only the environment and a short-lived connection of their own, so they can run
 * before the application object exists.
 */
#include "X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace platform {
namespace {

// Null before the application object exists and on any Qt platform other than X11, which is how
// the functions below turn into no-ops there. Qt owns the connection, so nothing here may
// disconnect it.
xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The zero argument makes the server create a name it does not have yet, so XCB_ATOM_NONE comes
// back only when the request itself fails. Each call waits for a round trip to the server.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return xcb_atom_t{XCB_ATOM_NONE};
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

xcb_window_t nativeWindow(QWidget* window) {
    if (!window || !window->isWindow())
        return xcb_window_t{XCB_WINDOW_NONE};
    // Called for its side effect: it makes Qt create the native window, so that a property can be
    // set before the first show. Without it windowHandle() may still be null.
    window->winId();
    QWindow* handle = window->windowHandle();
    if (!handle)
        return xcb_window_t{XCB_WINDOW_NONE};
    return static_cast<xcb_window_t>(handle->winId());
}

// Reads any property that holds a list of atoms, not just the window state: EnsureSkipTaskbar also
// uses it for _NET_SUPPORTED on the root window. An absent property, one of another type and a
// failed request all give an empty list.
std::vector<xcb_atom_t> netWmState(xcb_connection_t* c, xcb_window_t w, xcb_atom_t stateAtom) {
    std::vector<xcb_atom_t> atoms;
    auto cookie = xcb_get_property(c, 0, w, stateAtom, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply)
        return atoms;
    if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four, so a 12-byte value holds 3 atoms. The
        // request above counts in 4-byte units and so reads at most 1024 atoms.
        const int count = xcb_get_property_value_length(reply) / 4;
        atoms.assign(values, values + count);
    }
    std::free(reply);
    return atoms;
}

bool contains(const std::vector<xcb_atom_t>& atoms, xcb_atom_t a) {
    for (xcb_atom_t x : atoms)
        if (x == a)
            return true;
    return false;
}

// Watches the window-manager state of the windows handed to WatchWindowState.
class StateWatcher final : public QAbstractNativeEventFilter {
public:
    struct Entry {
        // Becomes null when the widget is destroyed, so the filter can skip the entry instead of
        // following a dangling pointer.
        QPointer<QWidget> window;
        std::function<void()> changed;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks an event that a client sent with SendEvent; masking it off lets
        // such events match the same types.
        const auto type = event->response_type & 0x7F;
        xcb_window_t target = XCB_WINDOW_NONE;
        if (type == XCB_PROPERTY_NOTIFY) {
            auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (property->atom != stateAtom)
                return false;
            target = property->window;
        } else if (type == XCB_MAP_NOTIFY) {
            target = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        } else {
            return false;
        }
        for (Entry& entry : entries) {
            // Checking windowHandle() first matters: winId() on the widget could create a native
            // window from inside the event filter.
            if (!entry.window || !entry.window->windowHandle())
                continue;
            if (static_cast<xcb_window_t>(entry.window->windowHandle()->winId()) != target)
                continue;
            // Acting inside the filter would re-enter the event dispatch.
            QMetaObject::invokeMethod(entry.window, entry.changed, Qt::QueuedConnection);
        }
        // False even after a match, so that Qt still handles the event itself.
        return false;
    }

    xcb_atom_t stateAtom = XCB_ATOM_NONE;
    std::vector<Entry> entries;
};

// Creates and installs the filter once. A call before the application object exists returns null
// and leaves the way open for a later call to succeed.
StateWatcher* watcher() {
    static StateWatcher* instance = nullptr;
    if (!instance && qGuiApp) {
        instance = new StateWatcher;
        qGuiApp->installNativeEventFilter(instance);
    }
    return instance;
}

// Asks the window manager to add or remove one or two states of a mapped window. The message names
// the window but goes to the root, where the manager listens through its substructure mask; a1 is
// required and a2 may be XCB_ATOM_NONE.
void sendStateMessage(xcb_connection_t* c, xcb_window_t w, bool add, xcb_atom_t a1, xcb_atom_t a2) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = atom(c, "_NET_WM_STATE");
    message.data.data32[0] = add ? 1 : 0;
    message.data.data32[1] = a1;
    message.data.data32[2] = a2;
    // The source indication of the EWMH message: 1 stands for a normal application.
    message.data.data32[3] = 1;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace

// Compares the wanted states with those present and requests only the missing ones. A callback
// from WatchWindowState can therefore call this again without looping: once nothing is missing, no
// further change is sent.
void EnsureSkipTaskbar(QWidget* window) {
    xcb_connection_t* c = connection();
    const xcb_window_t w = nativeWindow(window);
    if (!c || w == XCB_WINDOW_NONE)
        return;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> wanted = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                      atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Out of the window switcher (Alt+Tab) too, where the window manager says it can do that;
    // a state it does not know it would drop again, and this would ask again at every paint.
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const xcb_atom_t skipSwitcher = atom(c, "_KDE_NET_WM_STATE_SKIP_SWITCHER");
    if (contains(netWmState(c, root, atom(c, "_NET_SUPPORTED")), skipSwitcher))
        wanted.push_back(skipSwitcher);
    std::vector<xcb_atom_t> atoms = netWmState(c, w, state);
    std::vector<xcb_atom_t> missing;
    for (xcb_atom_t a : wanted)
        if (!contains(atoms, a))
            missing.push_back(a);
    if (missing.empty())
        return;
    QWindow* handle = window->windowHandle();
    if (!handle || !handle->isVisible()) {
        // An unmapped window owns its state property; the window manager reads it at map time.
        atoms.insert(atoms.end(), missing.begin(), missing.end());
        // Replaces the whole property, which is why the states already read were kept in front of
        // the missing ones; writing only the missing ones would drop the others.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    } else {
        // One message carries two states, so three missing ones take two messages: the first with
        // items 0 and 1, the second with item 2 and XCB_ATOM_NONE.
        for (std::size_t i = 0; i < missing.size(); i += 2)
            sendStateMessage(c, w, true, missing[i],
                             i + 1 < missing.size() ? missing[i + 1] : xcb_atom_t{XCB_ATOM_NONE});
    }
    // xcb buffers requests, and no reply is awaited after these, so they might otherwise stay
    // unsent for a while.
    xcb_flush(c);
}

void SetStaysOnTop(QWidget* window, bool onTop) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // Stops before any native call when the hint already has the wanted value, so a repeated call
    // has no effect on the window.
    if (flags == window->windowFlags())
        return;
    QWindow* handle = window->windowHandle();
    if (window->isVisible() && handle) {
        // setWindowFlag on a shown widget would unmap and recreate it; the QWindow's flags
        // reach the window manager as a live state change instead.
        window->overrideWindowFlags(flags);
        // Must follow the override above, which only records the flags in the widget: this call is
        // the one that passes them to the native window, and the two stay in agreement.
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

QString XWindowManagerName() {
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Returns the raw bytes of a property, at most 1024 of them (256 units of four), or an empty
    // array if the request fails or the type differs.
    auto windowProperty = [c](xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        QByteArray value;
        auto cookie = xcb_get_property(c, 0, w, name, type, 0, 256);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
            if (reply->type == type)
                value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
            std::free(reply);
        }
        return value;
    };
    const QByteArray check =
        windowProperty(root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    // Anything but exactly one window id means that no manager has announced itself, and the copy
    // below relies on this size.
    if (check.size() != sizeof(xcb_window_t))
        return {};
    xcb_window_t manager = XCB_WINDOW_NONE;
    std::memcpy(&manager, check.constData(), sizeof manager);
    // A manager that has gone leaves a stale id behind; its property then reads empty.
    return QString::fromUtf8(
        windowProperty(manager, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING")));
}

void WatchWindowState(QWidget* window, std::function<void()> changed) {
    StateWatcher* w = watcher();
    xcb_connection_t* c = connection();
    if (!w || !c)
        return;
    // Set before the entry is added, since the filter compares property events with it.
    // Registering again interns the same name and gets the same atom.
    w->stateAtom = atom(c, "_NET_WM_STATE");
    w->entries.push_back({window, std::move(changed)});
}

std::optional<QPoint> ScreenPosition(const QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->isVisible())
        return std::nullopt;
    // Only reads the native window's id, which a shown window already has.
    const xcb_window_t w = nativeWindow(const_cast<QWidget*>(window));
    if (w == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Translates the window's own corner (0, 0) into root coordinates, so a frame the manager put
    // around the window is not counted in.
    auto cookie = xcb_translate_coordinates(c, w, root, 0, 0);
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(c, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint position(reply->dst_x, reply->dst_y);
    std::free(reply);
    // The server counts in device pixels, the window in its own.
    return position / window->devicePixelRatioF();
}

} // namespace platform

// Works only through the environment variable, which Qt reads while the application object is
// constructed; a later call would not change the platform in use.
void PreferX11Platform() {
    // A platform the user or a test asked for stands.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    // The connection attempt stands last, so it is made only in a Wayland session with DISPLAY
    // set.
    if (wayland && qEnvironmentVariableIsSet("DISPLAY") && XDisplayOpens())
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool XDisplayOpens() {
    // A DISPLAY left over from an earlier session may name no server: Qt's X11 platform
    // would then end the program, where another platform could still show the clock.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, never null, so the error has to be asked for,
    // and the object is released by the disconnect in both cases.
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}
