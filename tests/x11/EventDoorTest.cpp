// The X backend's one door for events, without X: which watchers see an event, in which order,
// and what happens when they come and go during a dispatch.
#include "platform/x11/EventDoor.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <xcb/xcb.h>

namespace {

using platform::x11::EventDoor;

xcb_generic_event_t MapNotify(xcb_window_t reportedTo, xcb_window_t window, bool sent = false) {
    xcb_map_notify_event_t e{};
    e.response_type = static_cast<std::uint8_t>(XCB_MAP_NOTIFY | (sent ? 0x80 : 0));
    e.event = reportedTo;
    e.window = window;
    xcb_generic_event_t generic{};
    static_assert(sizeof e <= sizeof generic);
    std::memcpy(&generic, &e, sizeof e);
    return generic;
}

TEST(EventDoorTest, AnEventGoesToTheWatchersOfItsTypeAndWindowNewestFirstUntilOneTakesIt) {
    EventDoor door(nullptr, XCB_WINDOW_NONE);
    std::string seen;
    const auto watcher = [&](const char* name, bool takes) {
        return [&seen, name, takes](xcb_generic_event_t*) {
            seen += name;
            return takes;
        };
    };
    door.Watch(XCB_MAP_NOTIFY, EventDoor::AnyWindow, watcher("any ", false));
    door.Watch(XCB_MAP_NOTIFY, 7, watcher("seven ", false));
    door.Watch(XCB_UNMAP_NOTIFY, EventDoor::AnyWindow, watcher("unmap ", false));
    const int taker = door.Watch(XCB_MAP_NOTIFY, 8, watcher("eight-takes ", true));

    xcb_generic_event_t ofSeven = MapNotify(1, 7);
    EXPECT_FALSE(door.Dispatch(&ofSeven));
    EXPECT_EQ(seen, "seven any ");

    // A sent event is of the same type; the newest watcher takes it from the older ones.
    seen.clear();
    xcb_generic_event_t ofEight = MapNotify(1, 8, true);
    EXPECT_TRUE(door.Dispatch(&ofEight));
    EXPECT_EQ(seen, "eight-takes ");

    seen.clear();
    door.Leave(taker);
    EXPECT_FALSE(door.Dispatch(&ofEight));
    EXPECT_EQ(seen, "any ");

    // A type nobody watches reaches nobody.
    seen.clear();
    xcb_generic_event_t property{};
    property.response_type = XCB_PROPERTY_NOTIFY;
    EXPECT_FALSE(door.Dispatch(&property));
    EXPECT_EQ(seen, "");
}

TEST(EventDoorTest, WatchersThatComeOrLeaveDuringADispatchChangeOnlyTheNextOne) {
    EventDoor door(nullptr, XCB_WINDOW_NONE);
    std::string seen;
    int older = 0;
    int count = 0;
    older = door.Watch(XCB_CONFIGURE_NOTIFY, EventDoor::AnyWindow, [&](xcb_generic_event_t*) {
        seen += "older ";
        return false;
    });
    door.Watch(XCB_CONFIGURE_NOTIFY, EventDoor::AnyWindow, [&](xcb_generic_event_t*) {
        seen += "newer ";
        // The older one leaves, and many come, as a route's change makes and drops windows.
        door.Leave(older);
        for (int i = 0; i < 20; ++i)
            door.Watch(XCB_CONFIGURE_NOTIFY, EventDoor::AnyWindow, [&](xcb_generic_event_t*) {
                ++count;
                return false;
            });
        return false;
    });
    xcb_generic_event_t configure{};
    configure.response_type = XCB_CONFIGURE_NOTIFY;
    door.Dispatch(&configure);
    EXPECT_EQ(seen, "newer ");
    EXPECT_EQ(count, 0);
    seen.clear();
    door.Dispatch(&configure);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(seen, "newer ");
}

TEST(EventDoorTest, TheWindowOfAnEventIsTheOneItIsAbout) {
    // Reported to the root, about its child.
    xcb_generic_event_t map = MapNotify(1, 9);
    EXPECT_EQ(EventDoor::WindowOf(&map), 9u);
    xcb_button_press_event_t press{};
    press.response_type = XCB_BUTTON_PRESS;
    press.event = 5;
    press.child = 6;
    EXPECT_EQ(EventDoor::WindowOf(reinterpret_cast<xcb_generic_event_t*>(&press)), 5u);
    xcb_property_notify_event_t property{};
    property.response_type = XCB_PROPERTY_NOTIFY | 0x80;
    property.window = 4;
    EXPECT_EQ(EventDoor::TypeOf(reinterpret_cast<xcb_generic_event_t*>(&property)),
              XCB_PROPERTY_NOTIFY);
    EXPECT_EQ(EventDoor::WindowOf(reinterpret_cast<xcb_generic_event_t*>(&property)), 4u);
    xcb_generic_event_t extension{};
    extension.response_type = 90;
    EXPECT_EQ(EventDoor::WindowOf(&extension), xcb_window_t{XCB_WINDOW_NONE});
}

} // namespace
