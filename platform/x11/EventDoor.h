#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>
#include <xcb/xcb.h>

namespace platform::x11 {

// The one way in for the X events of Qt's connection: each goes to the watchers that asked for
// its type and its window, newest first, and the door owns what the backend selects on the root
// window on top of Qt's own selection. (The stay-on-top guard reads a connection of its own.)
class EventDoor final : public QAbstractNativeEventFilter {
public:
    // Sees an event of its type and window; true when the event was only ever this backend's,
    // so that no older watcher and not Qt sees it. It may change the event for Qt.
    using Watcher = std::function<bool(xcb_generic_event_t* event)>;
    // A watcher of every window of a type.
    static constexpr xcb_window_t AnyWindow = XCB_WINDOW_NONE;

    // For the connection and its screen's root; with no connection it only dispatches, as a
    // test gives it events. Installs itself where an application object exists.
    EventDoor(xcb_connection_t* connection, xcb_window_t root) : c_(connection), root_(root) {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->installNativeEventFilter(this);
            installed_ = true;
        }
    }
    ~EventDoor() override {
        if (installed_ && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    EventDoor(const EventDoor&) = delete;
    EventDoor& operator=(const EventDoor&) = delete;

    // The type (the response type without the sent-event bit, or an extension's event code),
    // the window (see WindowOf), and the watcher; the number to Leave() with.
    int Watch(std::uint8_t type, xcb_window_t window, Watcher watcher);
    void Leave(int id);

    // Adds event bits to the root window's selection until DeselectOnRoot() takes them back;
    // Qt's own selection, as it stood when the first bits came, stays under them.
    void SelectOnRoot(std::uint32_t bits);
    void DeselectOnRoot(std::uint32_t bits);
    // Whether Qt itself selects the bits on the root: events of them are Qt's too.
    bool QtSelectsOnRoot(std::uint32_t bits) const { return (qtRootMask_ & bits) == bits; }

    // Hands the event to its watchers; true when one took it.
    bool Dispatch(xcb_generic_event_t* event);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        return eventType == "xcb_generic_event_t" &&
               Dispatch(static_cast<xcb_generic_event_t*>(message));
    }

    static std::uint8_t TypeOf(const xcb_generic_event_t* event) {
        return event->response_type & 0x7F;
    }
    // The window that an event is about: the one that changed (structure and property events)
    // or that took the pointer event; none for the others.
    static xcb_window_t WindowOf(const xcb_generic_event_t* event);

private:
    struct Entry {
        int Id;
        xcb_window_t Window;
        Watcher Watch;
    };
    void applyRootMask();

    xcb_connection_t* c_;
    xcb_window_t root_;
    bool installed_ = false;
    int nextId_ = 1;
    // Oldest first; a watcher that leaves during a dispatch stays as an empty entry until it
    // ends.
    std::array<std::vector<Entry>, 128> watchers_;
    int dispatching_ = 0;
    bool left_ = false;
    std::vector<std::uint32_t> rootBits_;
    std::uint32_t qtRootMask_ = 0;
};

} // namespace platform::x11
