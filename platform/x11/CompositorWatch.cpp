#include "CompositorWatch.h"

#include "X11Connection.h"

#include <QGuiApplication>
#include <string>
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

} // namespace

CompositorWatch::CompositorWatch(Connection& connection, xcb_window_t root,
                                 std::function<void(bool)> changed)
    : c_(connection.get()), changed_(std::move(changed)) {
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber(c_, root));
    selection_ = connection.Atom(name.c_str());
    if (selection_ == XCB_ATOM_NONE)
        return;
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
            qGuiApp->installNativeEventFilter(this);
        }
    }
    // Asked after the selection is watched, so no change falls between the two.
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr));
    runs_ = owner && owner->owner != XCB_WINDOW_NONE;
}

CompositorWatch::~CompositorWatch() {
    if (firstEvent_ && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection == selection_)
        update(notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
               notify->owner != XCB_WINDOW_NONE);
    // Qt follows selections of its own through the same events.
    return false;
}

void CompositorWatch::update(bool runs) {
    if (runs == runs_)
        return;
    runs_ = runs;
    if (changed_)
        changed_(runs);
}

} // namespace platform::x11
