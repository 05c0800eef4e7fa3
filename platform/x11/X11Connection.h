#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <xcb/xcb.h>

class QWidget;

namespace platform::x11 {

class EventDoor;

// Frees what xcb hands over with malloc: replies, events, errors.
struct FreeReply {
    void operator()(void* block) const { std::free(block); }
};
// An xcb reply, event or error, freed when it goes; every reply passes through one.
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// An X connection with the atoms that the program uses, each interned once.
class Connection {
public:
    explicit Connection(xcb_connection_t* connection);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Qt's own connection; null off X11.
    static xcb_connection_t* OfQt();

    xcb_connection_t* get() const { return c_; }
    xcb_window_t Root() const { return root_; }
    // The atom of the name, asked of the server on first use only.
    xcb_atom_t Atom(const char* name);
    // Waits for the outcome of a checked request; false, with a warning that names what was
    // asked, when the server refused it.
    bool Check(xcb_void_cookie_t cookie, const char* what) const;
    // The one way in for this connection's events, opened on first use.
    EventDoor& Events();

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::unordered_map<std::string, xcb_atom_t> atoms_;
    std::unique_ptr<EventDoor> door_;
};

// The check window that a running window manager names on the root (_NET_SUPPORTING_WM_CHECK,
// whose atom is given); none where no window manager runs, or where the one that set it has
// ended and left its id behind.
xcb_window_t WindowManagerCheck(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check);

// The native window of a top-level widget, made when it has none yet; none for a widget
// that is not a window.
xcb_window_t NativeWindow(QWidget* window);
// The native window that a widget's top-level window has now, without making one.
xcb_window_t ExistingNativeWindow(const QWidget* window);

} // namespace platform::x11
