/*
 * Keeps a companion window, a child of the root, exactly over the area of a given window, cut to
 * the shape the caller sends. As a picture it lies below and shows pixels from a pixmap; as an
 * input window it lies above and takes presses. Prepare() makes or adapts it, SetShape() cuts it,
 * and Repaint() refreshes it. From then on X events drive it: onEvent() keeps its place, stacking
 * and mapping in step through Follow() and restack(), and readdresses its pointer events to the
 * window. On a change of kind the old window stays in replaced_ until DropReplaced(), so that the
 * two can overlap for a moment.
 */
#include "platform/x11/HoleWindow.h"

#include "platform/x11/EventDoor.h"
#include "platform/x11/X11Connection.h"

#include <xcb/shape.h>
#include <xcb/xinput.h>

namespace platform::x11 {

HoleWindow::HoleWindow(Connection& connection, xcb_window_t window, xcb_window_t root)
    : x_(connection), c_(connection.get()), window_(window), root_(root) {
    // The stacking of the window manager's frames shows only in the root's substructure
    // events.
    EventDoor& door = x_.Events();
    // Paired with the DeselectOnRoot() of the same mask in the destructor.
    door.SelectOnRoot(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    for (const std::uint8_t type :
         {XCB_GE_GENERIC, XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE, XCB_MOTION_NOTIFY,
          XCB_CONFIGURE_NOTIFY, XCB_MAP_NOTIFY, XCB_UNMAP_NOTIFY, XCB_REPARENT_NOTIFY,
          XCB_DESTROY_NOTIFY, XCB_CIRCULATE_NOTIFY, XCB_GRAVITY_NOTIFY})
        watches_.push_back(
            door.Watch(type, EventDoor::AnyWindow,
                       [this](xcb_generic_event_t* event) { return onEvent(event); }));
}

// The watches go first, since their handlers hold this object; the flush sends the destroy
// requests, which xcb would otherwise keep in its buffer.
HoleWindow::~HoleWindow() {
    EventDoor& door = x_.Events();
    for (const int watch : watches_)
        door.Leave(watch);
    door.DeselectOnRoot(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    destroy();
    xcb_flush(c_);
}

// True for an event that came through the root's substructure selection about a child of the root,
// while Qt has not selected the same. An event delivered to the window itself has another event
// field and gives false.
bool HoleWindow::onlyOurs(const xcb_generic_event_t* event) const {
    // The layout that every structure event starts with.
    const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
    // Qt never asked for these: left to it, a configure event of the root's looks like a
    // change of the screens.
    return e->event == root_ && e->window != root_ &&
           !x_.Events().QtSelectsOnRoot(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

void HoleWindow::destroy() {
    DropReplaced();
    if (hole_ != XCB_WINDOW_NONE)
        xcb_destroy_window(c_, hole_);
    hole_ = XCB_WINDOW_NONE;
    mapped_ = false;
}

void HoleWindow::DropReplaced() {
    if (replaced_ != XCB_WINDOW_NONE)
        xcb_destroy_window(c_, replaced_);
    replaced_ = XCB_WINDOW_NONE;
}

std::uint8_t HoleWindow::ShapeKind() const {
    return kind_ == Kind::Input ? std::uint8_t{XCB_SHAPE_SK_INPUT}
                                : std::uint8_t{XCB_SHAPE_SK_BOUNDING};
}

// Ends in one of three ways: the standing window is adapted, a window of the other kind is set
// aside and a new one made, or everything is destroyed and made afresh. startsEmpty_ then tells
// whether the new size or window began with an empty shape.
bool HoleWindow::Prepare(Kind kind, xcb_pixmap_t pixmap, std::uint8_t depth, QSize size) {
    const auto w = static_cast<std::uint16_t>(size.width());
    const auto h = static_cast<std::uint16_t>(size.height());
    // A window's depth is fixed at creation, so a picture of another depth needs a new window; an
    // input-only window has depth 0 whatever the pixmap's.
    if (hole_ != XCB_WINDOW_NONE && kind == kind_ && (kind == Kind::Input || depth == depth_)) {
        if (kind == Kind::Picture) {
            const std::uint32_t back[] = {pixmap};
            xcb_change_window_attributes(c_, hole_, XCB_CW_BACK_PIXMAP, back);
        }
        const std::uint32_t extent[] = {w, h};
        xcb_configure_window(c_, hole_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
        // At 200x200 again the shape stays; going to 300x300 it is emptied, as it was cut for the
        // old extent.
        startsEmpty_ = size != size_;
        if (startsEmpty_)
            SetShape({});
        size_ = size;
        return true;
    }
    if (kind != kind_ && hole_ != XCB_WINDOW_NONE) {
        // Only one set-aside window is remembered: an earlier one must go before its id is
        // overwritten.
        DropReplaced();
        replaced_ = hole_;
        hole_ = XCB_WINDOW_NONE;
        // mapped_ speaks of hole_ alone, so Follow() will map the new window even though the old
        // one is still on screen.
        mapped_ = false;
    } else {
        destroy();
    }
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr));
    if (!attributes)
        return false;
    hole_ = xcb_generate_id(c_);
    const std::uint32_t events =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    xcb_void_cookie_t cookie;
    if (kind == Kind::Picture) {
        // A window of another depth than the root's needs a border pixel and a colormap.
        const std::uint32_t values[] = {pixmap, 0, 1, events, attributes->colormap};
        // The server reads the values in ascending order of the mask bits, so the array must keep
        // that order. The visual is the window's own and must support the given depth.
        cookie = xcb_create_window_checked(c_, depth, hole_, root_, 0, 0, w, h, 0,
                                           XCB_WINDOW_CLASS_INPUT_OUTPUT, attributes->visual,
                                           XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL |
                                               XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                                               XCB_CW_COLORMAP,
                                           values);
    } else {
        // An input-only window accepts no background, border or colormap; giving one would fail
        // the request.
        const std::uint32_t values[] = {1, events};
        cookie = xcb_create_window_checked(c_, 0, hole_, root_, 0, 0, w, h, 0,
                                           XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                           XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    }
    // The creation is checked because the server can refuse it; the id is then cleared so that no
    // later request names a window that does not exist.
    if (!x_.Check(cookie, "make the window of the clock's holes")) {
        hole_ = XCB_WINDOW_NONE;
        return false;
    }
    // Read before kind_ changes, since ShapeKind() depends on it: from picture to input, the old
    // bounding shape becomes the new input shape.
    const std::uint8_t oldShape = ShapeKind();
    kind_ = kind;
    depth_ = depth;
    // A window of the other kind at the same size hands on its pixels, so that the switch
    // leaves no frame without them; otherwise nothing shows, or takes a press, until the
    // first shape.
    startsEmpty_ = replaced_ == XCB_WINDOW_NONE || size != size_;
    size_ = size;
    // Qt takes the pointer's crossings from XInput 2 alone, and drops the core ones.
    if (const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c_, &xcb_input_id);
        xi && xi->present) {
        xiOpcode_ = xi->major_opcode;
        // The request expects the mask words directly behind the head, and the head's length of 1
        // announces one 32-bit word.
        const struct {
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } crossing{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                   XCB_INPUT_XI_EVENT_MASK_ENTER | XCB_INPUT_XI_EVENT_MASK_LEAVE};
        xcb_input_xi_select_events(c_, hole_, 1, &crossing.head);
    }
    if (startsEmpty_)
        SetShape({});
    else
        xcb_shape_combine(c_, XCB_SHAPE_SO_SET, ShapeKind(), oldShape, hole_, 0, 0, replaced_);
    // Follow() stacks against top_, so it has to be known first.
    top_ = topOf(window_);
    Follow();
    return true;
}

// The rectangles must be sorted by row band and then by x, as HoleShape::Rects() writes them. An
// empty list empties the shape, it does not remove it: nothing shows and no press is taken.
void HoleWindow::SetShape(const std::vector<ShapeRect>& rects) {
    if (hole_ == XCB_WINDOW_NONE)
        return;
    // Banded, the server builds the region straight from the list.
    xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, ShapeKind(), XCB_CLIP_ORDERING_YX_BANDED, hole_, 0,
                         0, static_cast<std::uint32_t>(rects.size()),
                         reinterpret_cast<const xcb_rectangle_t*>(rects.data()));
}

// Window and pixmap share coordinates, so source and destination are the same. An input-only
// window cannot be drawn to, and drawing to an unmapped one is lost; when mapped, it is painted
// from its background pixmap.
void HoleWindow::Repaint(xcb_gcontext_t gc, xcb_pixmap_t pixmap, const xcb_rectangle_t& r) {
    if (hole_ != XCB_WINDOW_NONE && mapped_ && kind_ == Kind::Picture)
        xcb_copy_area(c_, pixmap, hole_, gc, r.x, r.y, r.x, r.y, r.width, r.height);
}

// Climbs to the ancestor that is a direct child of the root: the window manager's frame, or w
// itself where there is none. Each step waits for a reply, and the climb gives up after 16,
// leaving restack() with nothing to do.
xcb_window_t HoleWindow::topOf(xcb_window_t w) const {
    for (int depth = 0; depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == root_ || tree->parent == XCB_WINDOW_NONE)
            return w;
        w = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

void HoleWindow::restack() {
    if (hole_ == XCB_WINDOW_NONE || top_ == XCB_WINDOW_NONE)
        return;
    // Below, it shows through the holes; above, it takes their presses first.
    const std::uint32_t next[] = {top_, kind_ == Kind::Picture
                                            ? std::uint32_t{XCB_STACK_MODE_BELOW}
                                            : std::uint32_t{XCB_STACK_MODE_ABOVE}};
    // A sibling must share the parent, hence top_ and not window_, which may sit inside a frame.
    xcb_configure_window(c_, hole_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, next);
}

// Brings position, stacking and mapping in line with the window, asking the server afresh each
// time. It is placed and stacked before it is mapped, so it does not appear first in a wrong spot.
void HoleWindow::Follow() {
    if (hole_ == XCB_WINDOW_NONE)
        return;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr));
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window_, root_, 0, 0), nullptr));
    if (at) {
        // A negative position survives the cast: -10 becomes 4294967286, whose low 16 bits the
        // server reads as -10 again.
        const std::uint32_t place[] = {static_cast<std::uint32_t>(at->dst_x),
                                       static_cast<std::uint32_t>(at->dst_y)};
        xcb_configure_window(c_, hole_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    }
    restack();
    if (viewable && !mapped_)
        xcb_map_window(c_, hole_);
    else if (!viewable && mapped_)
        xcb_unmap_window(c_, hole_);
    mapped_ = viewable;
    xcb_flush(c_);
}

// True keeps the event from Qt; false lets it go on, perhaps readdressed in place.
bool HoleWindow::onEvent(xcb_generic_event_t* event) {
    const auto type = EventDoor::TypeOf(event);
    if (hole_ == XCB_WINDOW_NONE)
        return type >= XCB_DESTROY_NOTIFY && type <= XCB_CIRCULATE_NOTIFY && onlyOurs(event);
    switch (type) {
    case XCB_GE_GENERIC: {
        // A pointer over the hole window is over the window: it keeps the window's hint, and
        // leaving the one for the desktop leaves the window.
        auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        // Extension opcodes are assigned by the server at run time, so the one stored by Prepare()
        // is compared; 0 means XInput was not found.
        if (xiOpcode_ != 0 && ge->extension == xiOpcode_ &&
            (ge->event_type == XCB_INPUT_ENTER || ge->event_type == XCB_INPUT_LEAVE)) {
            auto* crossing = reinterpret_cast<xcb_input_enter_event_t*>(event);
            if (crossing->event == hole_) {
                crossing->event = window_;
                crossing->child = XCB_WINDOW_NONE;
            }
        }
        break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    // The three events share one layout, so one cast serves them all.
    case XCB_MOTION_NOTIFY: {
        // The hole window lies exactly where the window does: its press is the window's.
        auto* pointer = reinterpret_cast<xcb_button_press_event_t*>(event);
        if (pointer->event == hole_) {
            pointer->event = window_;
            pointer->child = XCB_WINDOW_NONE;
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        // Its own moves must not lead to Follow() or restack(), whose requests would raise further
        // events of the same sort.
        if (e->window == hole_ || e->window == replaced_)
            return onlyOurs(event);
        // When a window manager moves the frame, the window keeps its place inside it, so the
        // frame's events count as well.
        if (e->window == window_ || e->window == top_) {
            Follow();
        } else if (e->event == root_) {
            // Another window restacked: keep none between the hole window and the frame.
            restack();
            xcb_flush(c_);
        }
        return onlyOurs(event);
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (e->window == window_ || e->window == top_) {
            Follow();
        } else if (e->event == root_ && e->window != hole_ && e->window != replaced_) {
            restack();
            xcb_flush(c_);
        }
        return onlyOurs(event);
    }
    case XCB_REPARENT_NOTIFY: {
        // A window manager took the window into a frame, or gave it back at its end.
        auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (e->window == window_) {
            // The old frame is no longer the right sibling; top_ is found again before Follow()
            // restacks.
            top_ = topOf(window_);
            Follow();
        }
        return onlyOurs(event);
    }
    // Nothing to follow here; these are only held back from Qt where it did not select them.
    case XCB_DESTROY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
        return onlyOurs(event);
    default:
        break;
    }
    return false;
}

} // namespace platform::x11
