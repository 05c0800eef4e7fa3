#include "platform/x11/EventDoor.h"

#include <algorithm>
#include <cstdlib>

namespace platform::x11 {

int EventDoor::Watch(std::uint8_t type, xcb_window_t window, Watcher watcher) {
    const int id = nextId_++;
    watchers_[type & 0x7F].push_back({id, window, std::move(watcher)});
    return id;
}

void EventDoor::Leave(int id) {
    for (std::vector<Entry>& entries : watchers_)
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->Id == id) {
                // A dispatch under way keeps its places.
                if (dispatching_ > 0) {
                    it->Watch = nullptr;
                    left_ = true;
                } else {
                    entries.erase(it);
                }
                return;
            }
}

xcb_window_t EventDoor::WindowOf(const xcb_generic_event_t* event) {
    switch (TypeOf(event)) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        return reinterpret_cast<const xcb_button_press_event_t*>(event)->event;
    case XCB_PROPERTY_NOTIFY:
        return reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
        // Every structure event starts with the window it came to, then the one that changed.
        return reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
    default:
        return XCB_WINDOW_NONE;
    }
}

bool EventDoor::Dispatch(xcb_generic_event_t* event) {
    std::vector<Entry>& entries = watchers_[TypeOf(event)];
    if (entries.empty())
        return false;
    const xcb_window_t window = WindowOf(event);
    bool taken = false;
    ++dispatching_;
    // Newest first, as Qt's own filters go; a watcher that comes during the dispatch waits
    // for the next event.
    for (std::size_t i = entries.size(); i-- > 0 && !taken;) {
        const Entry& entry = entries[i];
        if (entry.Watch && (entry.Window == AnyWindow || entry.Window == window)) {
            // A copy: the watcher may add others, which can move the entries.
            const Watcher watch = entry.Watch;
            taken = watch(event);
        }
    }
    if (--dispatching_ == 0 && left_) {
        left_ = false;
        for (std::vector<Entry>& list : watchers_)
            std::erase_if(list, [](const Entry& e) { return !e.Watch; });
    }
    return taken;
}

void EventDoor::SelectOnRoot(std::uint32_t bits) {
    if (rootBits_.empty() && c_) {
        // The root's selection of this client is Qt's until the backend adds to it.
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, root_), nullptr);
        qtRootMask_ = attributes ? attributes->your_event_mask : 0u;
        std::free(attributes);
    }
    rootBits_.push_back(bits);
    applyRootMask();
}

void EventDoor::DeselectOnRoot(std::uint32_t bits) {
    if (const auto it = std::find(rootBits_.begin(), rootBits_.end(), bits); it != rootBits_.end())
        rootBits_.erase(it);
    applyRootMask();
}

void EventDoor::applyRootMask() {
    if (!c_)
        return;
    std::uint32_t mask = qtRootMask_;
    for (std::uint32_t bits : rootBits_)
        mask |= bits;
    const std::uint32_t values[] = {mask};
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, values);
}

} // namespace platform::x11
