// Where a new clock goes: the first free place on the screens, never over a running clock.
#include "app/ClockPlacement.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const QRect screen(0, 0, 1280, 1024);

TEST(NewClockPlace, TheFirstPlaceOnAScreenThatOverlapsNoRunningClock) {
    struct Case {
        const char* name;
        int side;
        std::vector<QRect> clocks;
        std::vector<QRect> screens;
        QPoint expected;
    };
    const Case cases[] = {
        {"none runs: the default place", 225, {}, {screen}, {100, 100}},
        {"far from the default place", 225, {{700, 700, 225, 225}}, {screen}, {100, 100}},
        {"beside the default clock", 225, {{100, 100, 225, 225}}, {screen}, {341, 100}},
        {"a row of three", 225, {{100, 100, 225, 225}, {341, 100, 225, 225}}, {screen}, {582, 100}},
        // The row's next place would leave the screen: the next row, below its first clock.
        {"the row is full",
         225,
         {{100, 100, 225, 225}, {341, 100, 225, 225}, {582, 100, 225, 225}, {823, 100, 225, 225}},
         {screen},
         {100, 341}},
        {"a clock over part of the default place: right of it",
         225,
         {{200, 150, 225, 225}},
         {screen},
         {441, 150}},
        {"a small clock above a big one", 50, {{100, 100, 600, 600}}, {screen}, {100, 34}},
        // Nothing beside the clock fits: the screen's first free place in reading order.
        {"left to the scan", 40, {{40, 40, 220, 220}}, {{0, 0, 300, 300}}, {0, 0}},
        {"the default place on no screen", 225, {}, {{1280, 0, 1920, 1080}}, {1280, 0}},
        {"the default place on the second screen",
         225,
         {},
         {{1280, 0, 1920, 1080}, {0, 0, 1280, 1024}},
         {100, 100}},
        {"no room anywhere: the default place",
         225,
         {{0, 0, 400, 400}},
         {{0, 0, 400, 400}},
         {100, 100}},
        {"no screen known: the default place", 225, {}, {}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint place = NewClockPlace(c.side, c.clocks, c.screens);
        EXPECT_EQ(place, c.expected);
        const QRect window(place, QSize(c.side, c.side));
        if (place == QPoint(100, 100) && std::string(c.name).find("no ") == 0)
            continue;
        // What every other case must give: wholly on a screen, over no clock.
        bool onScreen = false;
        for (const QRect& s : c.screens)
            onScreen = onScreen || s.contains(window);
        EXPECT_TRUE(onScreen);
        for (const QRect& clock : c.clocks)
            EXPECT_FALSE(clock.intersects(window)) << clock.x() << "," << clock.y();
    }
}

} // namespace
