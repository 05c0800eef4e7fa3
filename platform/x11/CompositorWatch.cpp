#include "platform/x11/CompositorWatch.h"

#include "platform/x11/EventDoor.h"
#include "platform/x11/X11Connection.h"

#include <string>
#include <xcb/composite.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>

namespace platform::x11 {
namespace {

int screenNumber(xcb_connection_t* c, xcb_window_t root) {
    int n = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), ++n)
        if (it.data->root == root)
            return n;
    return 0;
}

// picom takes about a tenth of a second from the selection to its redirection on an idle
// machine; a loaded one may take many times that. A selection owner that never redirects
// the root's children is taken at its word after the limit.
constexpr int PollMs = 4;
constexpr int RedirectionLimitMs = 3000;

} // namespace

CompositorWatch::CompositorWatch(Connection& connection, xcb_window_t root,
                                 std::function<void(bool)> changed)
    : x_(connection), c_(connection.get()), root_(root), changed_(std::move(changed)) {
    poll_.setInterval(PollMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber(c_, root));
    selection_ = connection.Atom(name.c_str());
    if (selection_ == XCB_ATOM_NONE)
        return;
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c_, &xcb_composite_id);
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c_, &xcb_shape_id);
    if (composite && composite->present && shape && shape->present) {
        // Naming a window's pixmap came with version 0.2.
        const Reply<xcb_composite_query_version_reply_t> version(
            xcb_composite_query_version_reply(c_, xcb_composite_query_version(c_, 0, 4), nullptr));
        composite_ = version && (version->major_version > 0 || version->minor_version >= 2);
    }
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // The version must be agreed on before any other XFixes request.
        const Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            c_, xcb_xfixes_query_version(c_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        if (version) {
            firstEvent_ = xfixes->first_event;
            // The events come to a window of ours; the root will do, since the mask is ours.
            xcb_xfixes_select_selection_input(
                c_, root, selection_,
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            // Qt follows selections of its own through the same events.
            watch_ = connection.Events().Watch(
                static_cast<std::uint8_t>(firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY),
                EventDoor::AnyWindow, [this](xcb_generic_event_t* event) {
                    selectionChanged(event);
                    return false;
                });
        }
    }
    // Asked after the selection is watched, so no change falls between the two.
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr));
    if (owner && owner->owner != XCB_WINDOW_NONE)
        awaitRedirection();
    constructed_ = true;
}

CompositorWatch::~CompositorWatch() {
    if (watch_)
        x_.Events().Leave(watch_);
    endProbe();
    xcb_flush(c_);
}

void CompositorWatch::selectionChanged(const xcb_generic_event_t* event) {
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection == selection_) {
        if (notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
            notify->owner != XCB_WINDOW_NONE) {
            if (!runs_)
                awaitRedirection();
        } else {
            endProbe();
            update(false);
        }
    }
}

void CompositorWatch::awaitRedirection() {
    if (!composite_) {
        update(true);
        return;
    }
    if (probe_ == XCB_WINDOW_NONE) {
        probe_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe_, root_, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        // No pixel and no press: nothing on the screen changes.
        xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_UNSORTED, probe_, 0, 0, 0, nullptr);
        xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             probe_, 0, 0, 0, nullptr);
        xcb_map_window(c_, probe_);
    }
    waited_.start();
    poll();
}

void CompositorWatch::poll() {
    if (probe_ == XCB_WINDOW_NONE) {
        poll_.stop();
        return;
    }
    if (redirected() || waited_.elapsed() >= RedirectionLimitMs) {
        endProbe();
        update(true);
    } else if (!poll_.isActive()) {
        poll_.start();
    }
}

bool CompositorWatch::redirected() const {
    // A window's pixmap has a name only while the window is redirected.
    const xcb_pixmap_t pixmap = xcb_generate_id(c_);
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(c_, xcb_composite_name_window_pixmap_checked(c_, probe_, pixmap)));
    if (error)
        return false;
    xcb_free_pixmap(c_, pixmap);
    return true;
}

void CompositorWatch::endProbe() {
    poll_.stop();
    if (probe_ != XCB_WINDOW_NONE)
        xcb_destroy_window(c_, probe_);
    probe_ = XCB_WINDOW_NONE;
}

void CompositorWatch::update(bool runs) {
    if (runs == runs_)
        return;
    runs_ = runs;
    // The one who makes the watch asks Runs() itself.
    if (changed_ && constructed_)
        changed_(runs);
}

} // namespace platform::x11
