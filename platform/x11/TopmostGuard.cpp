#include "platform/x11/TopmostGuard.h"

#include "platform/x11/EventDoor.h"
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace platform {
namespace {

template <class T> x11::Reply<T> reply(T* value) {
    return x11::Reply<T>(value);
}

// The guard has an X connection of its own: the event mask it selects on the window is its
// own, and Qt, which sets its mask again on every change of the window's flags, never
// clears it.
class TopmostGuard final : public QObject {
public:
    static TopmostGuard* instance(x11::Connection& connection) {
        static QPointer<TopmostGuard> guard;
        static bool tried = false;
        if (!guard && !tried && qGuiApp &&
            qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            tried = true;
            xcb_connection_t* c = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(c))
                xcb_disconnect(c);
            else
                guard = new TopmostGuard(c, connection.Atom("_NET_SUPPORTING_WM_CHECK"));
        }
        return guard;
    }

    void watch(QWidget* window) {
        const xcb_window_t id = nativeId(window);
        if (id == XCB_WINDOW_NONE)
            return;
        selectWindowEvents(id);
        xcb_flush(c_);
        for (const QPointer<QWidget>& known : windows_)
            if (known == window)
                return;
        windows_.emplace_back(window);
    }

    void raiseIfCovered(QWidget* window) {
        const xcb_window_t id = nativeId(window);
        if (id == XCB_WINDOW_NONE || !window->isVisible() ||
            !(window->windowFlags() & Qt::WindowStaysOnTopHint) || windowManager_)
            return;
        auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        int own = -1;
        for (int i = 0; i < count && own < 0; ++i)
            if (children[i] == id)
                own = i;
        if (own < 0)
            return; // Reparented: some window manager stacks it after all.
        auto geometry = [this](xcb_window_t w) {
            auto g = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
            return g ? QRect(g->x, g->y, g->width + 2 * g->border_width,
                             g->height + 2 * g->border_width)
                     : QRect();
        };
        const QRect area = geometry(id);
        std::vector<xcb_window_t> ours;
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle())
                ours.push_back(static_cast<xcb_window_t>(w->winId()));
        // Children come bottom first: the topmost window that covers it is the one to pass.
        for (int i = count - 1; i > own; --i) {
            const xcb_window_t other = children[i];
            if (std::find(ours.begin(), ours.end(), other) != ours.end())
                continue;
            auto attributes = reply(
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, other), nullptr));
            // Popups (menus, tooltips) of other programs stay above, as they would under a
            // window manager.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                attributes->override_redirect || !geometry(other).intersects(area))
                continue;
            // The program's own windows that lay above the clock and below that window (an
            // open menu, a dialog) come along, in their order, so they stay above the clock.
            xcb_window_t below = other;
            restackAbove(id, below);
            below = id;
            for (int j = own + 1; j < i; ++j)
                if (std::find(ours.begin(), ours.end(), children[j]) != ours.end()) {
                    restackAbove(children[j], below);
                    below = children[j];
                }
            xcb_flush(c_);
            return;
        }
    }

    // Waiting for a reply makes xcb read whatever events came before it into its own queue,
    // where the socket notifier never sees them; this reads that queue too.
    void readEvents() {
        bool restacked = false;
        while (auto event = reply(xcb_poll_for_event(c_))) {
            switch (x11::EventDoor::TypeOf(event.get())) {
            case XCB_PROPERTY_NOTIFY:
                if (reinterpret_cast<xcb_property_notify_event_t*>(event.get())->atom == wmCheck_) {
                    windowManager_ = windowManagerRunning();
                    selectRootEvents();
                    for (const QPointer<QWidget>& window : windows_)
                        if (const xcb_window_t id = nativeId(window); id != XCB_WINDOW_NONE)
                            selectWindowEvents(id);
                    xcb_flush(c_);
                }
                break;
            case XCB_VISIBILITY_NOTIFY:
            case XCB_MAP_NOTIFY:
            case XCB_CONFIGURE_NOTIFY:
            case XCB_CIRCULATE_NOTIFY:
                restacked = true;
                break;
            default:
                break;
            }
        }
        // The events of one burst are judged together, against the stacking order at its end.
        if (restacked && !windowManager_)
            for (const QPointer<QWidget>& window : windows_)
                if (window)
                    raiseIfCovered(window);
    }

private:
    // Atoms are the server's, whichever connection interned them.
    TopmostGuard(xcb_connection_t* c, xcb_atom_t wmCheck)
        : QObject(qGuiApp), c_(c), wmCheck_(wmCheck) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        windowManager_ = windowManagerRunning();
        selectRootEvents();
        notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TopmostGuard::readEvents);
    }
    ~TopmostGuard() override {
        // The notifier goes before the socket it watches is closed.
        delete notifier_;
        xcb_disconnect(c_);
    }

    // The root's property changes tell when a window manager comes or goes. Without one, a
    // window mapped, moved or restacked among the root's children may cover the clock; a
    // composited server reports an ARGB window unobscured whatever covers it, so its
    // visibility events alone would not tell. Under a window manager those events are not
    // needed, and not asked for.
    void selectRootEvents() {
        const std::uint32_t mask =
            XCB_EVENT_MASK_PROPERTY_CHANGE |
            (windowManager_ ? 0u : std::uint32_t{XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY});
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }

    // A window manager stacks the clock itself; its visibility events would then only wake
    // the program at every change of the clock's own shape.
    void selectWindowEvents(xcb_window_t id) {
        const std::uint32_t mask =
            windowManager_ ? 0u : std::uint32_t{XCB_EVENT_MASK_VISIBILITY_CHANGE};
        xcb_change_window_attributes(c_, id, XCB_CW_EVENT_MASK, &mask);
    }

    void restackAbove(xcb_window_t window, xcb_window_t sibling) {
        const std::uint32_t values[] = {sibling, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    }

    static xcb_window_t nativeId(QWidget* window) { return x11::ExistingNativeWindow(window); }

    bool windowManagerRunning() {
        return x11::WindowManagerCheck(c_, root_, wmCheck_) != XCB_WINDOW_NONE;
    }

    xcb_connection_t* c_;
    xcb_atom_t wmCheck_;
    QSocketNotifier* notifier_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    bool windowManager_ = false;
    std::vector<QPointer<QWidget>> windows_;
};

} // namespace

void KeepOnTopWithoutWindowManager(QWidget* window, x11::Connection& connection) {
    if (TopmostGuard* guard = TopmostGuard::instance(connection)) {
        guard->watch(window);
        guard->raiseIfCovered(window);
        guard->readEvents();
    }
}

} // namespace platform
