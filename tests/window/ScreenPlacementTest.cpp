// Where a clock stored off every screen comes up: the rule table of the start-up placement.
#include "platform/window/ScreenPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenPlacementTest, WindowWhollyOffEveryScreenMovesOntoTheNearest) {
    // Two screens side by side, the right one lower and smaller, with a gap below the left.
    const QList<QRect> screens = {{0, 0, 1280, 1024}, {1280, 200, 800, 600}};
    const struct {
        const char* name;
        QRect window;
        QPoint expected;
    } cases[] = {
        {"wholly on a screen stays", {504, 99, 225, 225}, {504, 99}},
        {"partly off the left stays", {-200, 100, 225, 225}, {-200, 100}},
        {"one pixel on the screen stays", {-224, -224, 225, 225}, {-224, -224}},
        {"across both screens stays", {1200, 300, 225, 225}, {1200, 300}},
        {"just past the top-left corner", {-225, -225, 225, 225}, {0, 0}},
        {"far off the left", {-5000, 400, 225, 225}, {0, 400}},
        {"far below the left screen", {100, 3000, 225, 225}, {100, 1024 - 225}},
        {"far right of the right screen", {9000, 500, 225, 225}, {2080 - 225, 500}},
        {"above the right screen's top", {1500, 100 - 225, 225, 225}, {1500, 200}},
        {"below the right screen but nearer the left one",
         {1400, 1100, 100, 100},
         {1280 - 100, 1024 - 100}},
        {"larger than the screen: its corner on the screen's", {3000, 3000, 900, 700}, {1280, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::PlaceOnNearestScreen(c.window, screens), c.expected) << c.name;
}

TEST(ScreenPlacementTest, NoScreenKnownLeavesTheWindow) {
    EXPECT_EQ(platform::PlaceOnNearestScreen({-5000, -5000, 225, 225}, {}), QPoint(-5000, -5000));
    EXPECT_EQ(platform::PlaceOnNearestScreen({-5000, -5000, 225, 225}, {QRect()}),
              QPoint(-5000, -5000));
}

} // namespace
