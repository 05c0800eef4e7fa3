// Which desktops the clock warns about: those that cannot place it or cut it out.
#include "platform/window/SessionRoute.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionRouteTest, OnlyDesktopsThatIgnoreTheWindowsPlacementAreReported) {
    const struct {
        const char* platform;
        bool waylandSession;
        const char* manager;
        bool places;
    } cases[] = {
        {"xcb", false, "Openbox", true},
        {"xcb", false, "", true},           // no window manager: the program places itself
        {"xcb", false, "wlroots wm", true}, // only a Wayland session has that manager's limits
        {"xcb", true, "GNOME Shell", true}, // mutter's XWayland manager
        {"xcb", true, "KWin", true},
        {"xcb", true, "wlroots wm", false}, // sway, wayfire and other wlroots compositors
        {"xcb", true, "Weston WM", false},
        {"wayland", true, "", false}, // no X display: Qt's shells place nothing
        {"wayland", false, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::DesktopPlacesClock(c.platform, c.waylandSession, c.manager), c.places)
            << c.platform << " " << c.waylandSession << " " << c.manager;
}

TEST(SessionRouteTest, OnlyWestonsXWaylandManagerMovesTheClockItself) {
    EXPECT_TRUE(platform::CompositorMovesClock("xcb", true, "Weston WM"));
    EXPECT_FALSE(platform::CompositorMovesClock("xcb", false, "Weston WM"));
    EXPECT_FALSE(platform::CompositorMovesClock("xcb", true, "wlroots wm"));
    EXPECT_FALSE(platform::CompositorMovesClock("xcb", true, "KWin"));
    EXPECT_FALSE(platform::CompositorMovesClock("wayland", true, ""));
}

TEST(SessionRouteTest, WestonIsToldItPlacesAndDragsButDoesNotKeepOnTop) {
    const QString weston = platform::CannotPlaceClockMessage("Weston WM");
    EXPECT_TRUE(weston.contains("places the clock")) << weston.toStdString();
    EXPECT_TRUE(weston.contains("cannot keep it on top")) << weston.toStdString();
    const QString other = platform::CannotPlaceClockMessage("wlroots wm");
    EXPECT_TRUE(other.contains("cannot place the clock")) << other.toStdString();
}

} // namespace
