#include "platform/x11/X11WindowSystem.h"

#include "platform/qt/QtWindowSystem.h"
#include "platform/x11/EventDoor.h"
#include "platform/x11/TopmostGuard.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Surface.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace platform {
namespace {

using namespace x11;

std::vector<xcb_atom_t> atomList(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    std::vector<xcb_atom_t> atoms;
    auto cookie = xcb_get_property(c, 0, w, property, XCB_ATOM_ATOM, 0, 1024);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        atoms.assign(values, values + count);
    }
    return atoms;
}

QByteArray windowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
    auto cookie = xcb_get_property(c, 0, w, name, type, 0, 256);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type != type)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

bool contains(const std::vector<xcb_atom_t>& atoms, xcb_atom_t a) {
    for (xcb_atom_t x : atoms)
        if (x == a)
            return true;
    return false;
}

void sendStateMessage(Connection& x, xcb_window_t w, bool add, xcb_atom_t a1, xcb_atom_t a2) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = x.Atom("_NET_WM_STATE");
    message.data.data32[0] = add ? 1 : 0;
    message.data.data32[1] = a1;
    message.data.data32[2] = a2;
    message.data.data32[3] = 1;
    xcb_send_event(x.get(), 0, x.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// The window system on X11. Qt keeps the event loop, input, the menu and the dialogs; this
// asks the X server and the window manager for the rest.
class X11WindowSystem final : public WindowSystem {
public:
    explicit X11WindowSystem(xcb_connection_t* c) : x_(c) {
        stateAtom_ = x_.Atom("_NET_WM_STATE");
        EventDoor& door = x_.Events();
        door.Watch(XCB_PROPERTY_NOTIFY, EventDoor::AnyWindow, [this](xcb_generic_event_t* e) {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (property->atom == stateAtom_)
                stateChanged(property->window);
            return false;
        });
        door.Watch(XCB_MAP_NOTIFY, EventDoor::AnyWindow, [this](xcb_generic_event_t* e) {
            stateChanged(EventDoor::WindowOf(e));
            return false;
        });
    }

    std::unique_ptr<KeyedWindow> ShowKeyed(QWidget* window, QRgb key) override {
        // Where this X server's pixel layout is one the surface does not write, Qt paints.
        if (std::unique_ptr<KeyedWindow> direct = ShowKeyedDirect(window, key, x_))
            return direct;
        return ShowKeyedByMask(window, key);
    }
    void EnsureSkipTaskbar(QWidget* window) override;
    void WatchWindowState(QWidget* window, std::function<void()> changed) override {
        stateWatchers_.push_back({window, std::move(changed)});
    }
    void SetStaysOnTop(QWidget* window, bool onTop) override { SetStaysOnTopHint(window, onTop); }
    void KeepOnTop(QWidget* window) override { KeepOnTopWithoutWindowManager(window, x_); }
    std::optional<QPoint> ScreenPosition(const QWidget* window) const override;
    QString WindowManagerName() const override;

private:
    // The window-manager state, or the map state, of a native window changed.
    void stateChanged(xcb_window_t target) {
        for (StateWatcher& watcher : stateWatchers_) {
            if (!watcher.window || !watcher.window->windowHandle())
                continue;
            if (static_cast<xcb_window_t>(watcher.window->windowHandle()->winId()) != target)
                continue;
            // Acting inside the event's dispatch would re-enter it.
            QMetaObject::invokeMethod(watcher.window, watcher.changed, Qt::QueuedConnection);
        }
    }

    struct StateWatcher {
        QPointer<QWidget> window;
        std::function<void()> changed;
    };

    // Atoms are interned on first use, which a const query may be.
    mutable Connection x_;
    xcb_atom_t stateAtom_ = XCB_ATOM_NONE;
    std::vector<StateWatcher> stateWatchers_;
};

void X11WindowSystem::EnsureSkipTaskbar(QWidget* window) {
    xcb_connection_t* c = x_.get();
    const xcb_window_t w = NativeWindow(window);
    if (w == XCB_WINDOW_NONE)
        return;
    const xcb_atom_t state = x_.Atom("_NET_WM_STATE");
    std::vector<xcb_atom_t> wanted = {x_.Atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                      x_.Atom("_NET_WM_STATE_SKIP_PAGER")};
    // Out of the window switcher (Alt+Tab) too, where the window manager says it can do that;
    // a state it does not know it would drop again, and this would ask again at every paint.
    const xcb_atom_t skipSwitcher = x_.Atom("_KDE_NET_WM_STATE_SKIP_SWITCHER");
    if (contains(atomList(c, x_.Root(), x_.Atom("_NET_SUPPORTED")), skipSwitcher))
        wanted.push_back(skipSwitcher);
    std::vector<xcb_atom_t> atoms = atomList(c, w, state);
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
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    } else {
        for (std::size_t i = 0; i < missing.size(); i += 2)
            sendStateMessage(x_, w, true, missing[i],
                             i + 1 < missing.size() ? missing[i + 1] : xcb_atom_t{XCB_ATOM_NONE});
    }
    xcb_flush(c);
}

QString X11WindowSystem::WindowManagerName() const {
    xcb_connection_t* c = x_.get();
    const xcb_window_t manager =
        WindowManagerCheck(c, x_.Root(), x_.Atom("_NET_SUPPORTING_WM_CHECK"));
    if (manager == XCB_WINDOW_NONE)
        return {};
    return QString::fromUtf8(
        windowProperty(c, manager, x_.Atom("_NET_WM_NAME"), x_.Atom("UTF8_STRING")));
}

std::optional<QPoint> X11WindowSystem::ScreenPosition(const QWidget* window) const {
    if (!window || !window->isVisible() || !window->isWindow())
        return std::nullopt;
    // A shown window already has its native window.
    const xcb_window_t w = ExistingNativeWindow(window);
    if (w == XCB_WINDOW_NONE)
        return std::nullopt;
    xcb_connection_t* c = x_.get();
    auto cookie = xcb_translate_coordinates(c, w, x_.Root(), 0, 0);
    const Reply<xcb_translate_coordinates_reply_t> reply(
        xcb_translate_coordinates_reply(c, cookie, nullptr));
    if (!reply)
        return std::nullopt;
    // The server counts in device pixels, the window in its own.
    return QPoint(reply->dst_x, reply->dst_y) / window->devicePixelRatioF();
}

} // namespace

std::unique_ptr<WindowSystem> CreateX11WindowSystem() {
    xcb_connection_t* c = Connection::OfQt();
    if (!c)
        return nullptr;
    return std::make_unique<X11WindowSystem>(c);
}

} // namespace platform

void PreferX11Platform() {
    // A platform the user or a test asked for stands.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (wayland && qEnvironmentVariableIsSet("DISPLAY") && XDisplayOpens())
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool XDisplayOpens() {
    // A DISPLAY left over from an earlier session may name no server: Qt's X11 platform
    // would then end the program, where another platform could still show the clock.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}
