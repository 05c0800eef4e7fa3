/*
 * Hands ChooseDisplay facts that are filled in by hand and checks which platform it names and
 * whether it reports a problem, so the outcome does not depend on the displays of the machine
 * running the test. A table covers the accepted combinations and one refusal, whose full message
 * is compared at the end.
 */
#include "app/DisplayCheck.h"

#include <gtest/gtest.h>

namespace {

// The choices that the command-line test cannot reach on a machine without a compositor or
// with Qt's Wayland platform missing: where a platform can open, nothing is refused.
TEST(ChooseDisplay, APlatformThatCanOpenIsUsedAndAskedForWhereQtWouldTryXFirst) {
    DisplayFacts x;
    x.xDisplay = ":0";
    x.xDisplayOpens = true;
    DisplayFacts wayland;
    wayland.waylandSession = true;
    wayland.waylandDisplay = "wayland-0";
    wayland.compositorAnswers = true;
    wayland.waylandPluginInstalled = true;
    DisplayFacts waylandAsked = wayland;
    waylandAsked.requestedPlatform = "wayland";
    // The facts offer X alone, so a list that starts with Wayland passes only if its later entry
    // counts as well.
    DisplayFacts bothAsked = x;
    bothAsked.requestedPlatform = "wayland;xcb";
    DisplayFacts offscreen;
    offscreen.requestedPlatform = "offscreen";
    DisplayFacts xAskedWithoutX = wayland;
    xAskedWithoutX.requestedPlatform = "xcb:nomitshm";

    const struct {
        const char* what;
        DisplayFacts facts;
        QByteArray platform;
        bool refused;
    } cases[] = {
        {"an X display", x, "", false},
        {"a Wayland compositor and no X display", wayland, "wayland", false},
        {"Wayland asked for", waylandAsked, "", false},
        {"a list that X can satisfy", bothAsked, "", false},
        {"a platform without a display server", offscreen, "", false},
        {"X asked for, only Wayland there", xAskedWithoutX, "", true},
    };
    for (const auto& c : cases) {
        const DisplayChoice choice = ChooseDisplay(c.facts);
        EXPECT_EQ(choice.platform, c.platform) << c.what;
        // A refusal is a problem text that is not empty; an empty platform alone does not mean
        // one, as four accepted cases have it too.
        EXPECT_EQ(!choice.problem.isEmpty(), c.refused) << c.what;
    }
    EXPECT_EQ(ChooseDisplay(xAskedWithoutX).problem.toStdString(),
              "velmora: no display to show the clock on: DISPLAY is not set; start it in a "
              "desktop session, or set DISPLAY to a running X server.");
}

} // namespace
