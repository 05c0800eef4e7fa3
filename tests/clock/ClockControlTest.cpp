// The clock control's life cycle: defaults, setters, loading, activation, modes and bounds.
#include "clock/VpClock.h"
#include "tests/support/FakeWindowTimer.h"
#include "tests/support/PaintCountingClock.h"

#include <QApplication>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// The number of paints that follow the action, once the clock is on the screen.
int PaintsAfter(PaintCountingClock& clock, const std::function<void()>& action) {
    // One clock is often measured several times in a row, so the count has to start afresh once
    // the paints of showing it are over.
    ShowAndSettle(clock);
    action();
    // Qt gathers repaint requests until events are handled. Without this step the paints would
    // still be pending and the count would be 0.
    FlushEvents();
    return clock.paints;
}

// The whole part counts days and the fraction is the time of day: 10/24 + 5/1440 + 30/86400 is
// about 0.4205, which is 10:05:30.
constexpr TDateTime aMorning = 45000 + 10.0 / 24 + 5.0 / 1440 + 30.0 / 86400;

class ClockControlTest : public ::testing::Test {
protected:
    ClockControlTest() {
        // The lambda reads the member at each call, so the clock under test sees whatever the
        // fixture holds in now at that moment.
        services.SetNow([this] { return now; });
    }

    // Declared first because the fakes below take it when they are built; being destroyed last, it
    // also outlives them.
    TestServices services;
    fakes::FakeWindowTimers timers{services};
    fakes::FakeTickCount ticks{services, 1000};
    TDateTime now = aMorning;
};

TEST_F(ClockControlTest, NewClockHasTheComponentDefaults) {
    TVpClock clock(nullptr);
    EXPECT_EQ(clock.Width(), 136);
    EXPECT_EQ(clock.Height(), 136);
    EXPECT_FALSE(clock.Active());
    EXPECT_EQ(clock.ClockMode(), cmClock);
    EXPECT_EQ(clock.DisplayMode(), dmAnalog);
    EXPECT_EQ(clock.DisplayTime(), 0.0);
    // -1 stands for no trigger, the value that stopping the clock or failing to start it also
    // leaves.
    EXPECT_EQ(clock.TickTriggerHandle(), -1);
    EXPECT_TRUE(clock.TickPool().Triggers().empty());
    EXPECT_EQ(clock.FaceBuffer().Width(), 136);
    EXPECT_EQ(clock.FaceBuffer().Height(), 136);
    EXPECT_EQ(clock.LedDisplay(), nullptr);
    EXPECT_EQ(clock.HourOffset(), 0);
    EXPECT_EQ(clock.MinuteOffset(), 0);
    EXPECT_EQ(clock.SecondOffset(), 0);
    EXPECT_TRUE(clock.TabStop());
    EXPECT_EQ(clock.Version(), "v1.02");

    // These lengths and widths come from the clock: options made alone start with zeros, as the
    // next test shows.
    const TVpHandOptions& hands = clock.AnalogOptions();
    EXPECT_TRUE(hands.ClockFace().Empty());
    EXPECT_TRUE(hands.DrawMarks());
    EXPECT_EQ(hands.HourHandColor(), clBlack);
    EXPECT_EQ(hands.HourHandLength(), 60);
    EXPECT_EQ(hands.HourHandWidth(), 4);
    EXPECT_EQ(hands.MinuteHandColor(), clBlack);
    EXPECT_EQ(hands.MinuteHandLength(), 80);
    EXPECT_EQ(hands.MinuteHandWidth(), 3);
    EXPECT_EQ(hands.SecondHandColor(), clRed);
    EXPECT_EQ(hands.SecondHandLength(), 90);
    EXPECT_EQ(hands.SecondHandWidth(), 1);
    EXPECT_TRUE(hands.ShowSecondHand());
    EXPECT_TRUE(hands.SolidHands());
    // The clock has hooked itself to its options, which is how a changed option leads to a
    // repaint.
    EXPECT_TRUE(hands.ChangeHandler);

    TVpDigitalOptions& digital = clock.DigitalOptions();
    EXPECT_EQ(digital.Size(), 2);
    EXPECT_EQ(digital.OnColor(), clLime);
    EXPECT_EQ(digital.OffColor(), 0x0E3432u);
    EXPECT_EQ(digital.BgColor(), clBlack);
    EXPECT_TRUE(digital.ShowSeconds());
    EXPECT_TRUE(digital.MilitaryTime());
    EXPECT_TRUE(digital.ChangeHandler);
}

TEST(HandOptionsTest, AloneTheyStartEmptyAndNotifyNobody) {
    TVpHandOptions options;
    EXPECT_TRUE(options.ClockFace().Empty());
    EXPECT_TRUE(options.DrawMarks());
    EXPECT_EQ(options.HourHandLength(), 0);
    EXPECT_EQ(options.HourHandWidth(), 0);
    EXPECT_FALSE(options.ShowSecondHand());
    EXPECT_FALSE(options.SolidHands());
    // No handler is set here, and calling an empty std::function throws, so these setters must
    // check for one before they notify.
    options.SetHourHandWidth(2);
    options.SetClockFace(nullptr);
    EXPECT_EQ(options.HourHandWidth(), 2);
}

TEST(HandOptionsTest, SettersNotifyOnlyRealChangesButTheFaceAlways) {
    TVpHandOptions options;
    int notified = 0;
    options.ChangeHandler = [&](TVpHandOptions* sender) {
        EXPECT_EQ(sender, &options);
        ++notified;
    };
    // These two values differ from the initial ones, so both notify. They give the "same" cases
    // below something to be equal to.
    options.SetSecondHandColor(clRed);
    options.SetHourHandWidth(4);
    ASSERT_EQ(notified, 2);

    struct Case {
        const char* name;
        std::function<void()> change;
        int notifications;
    };
    TBitmap picture;
    picture.SetSize(8, 6);
    // The cases share one object and run in order: "same width" relies on the 4 set above and must
    // come before "width 1". The face is never compared, so the same picture notifies again, while
    // a change made through ClockFace() passes no setter and stays silent.
    const std::vector<Case> cases = {
        {"same second hand colour", [&] { options.SetSecondHandColor(clRed); }, 0},
        {"width 0", [&] { options.SetHourHandWidth(0); }, 0},
        {"width -3", [&] { options.SetHourHandWidth(-3); }, 0},
        {"same width", [&] { options.SetHourHandWidth(4); }, 0},
        {"width 1", [&] { options.SetHourHandWidth(1); }, 1},
        {"same marks", [&] { options.SetDrawMarks(true); }, 0},
        {"face", [&] { options.SetClockFace(&picture); }, 1},
        {"the same face again", [&] { options.SetClockFace(&picture); }, 1},
        {"no face", [&] { options.SetClockFace(nullptr); }, 1},
        {"loading straight into the face", [&] { options.ClockFace().SetSize(4, 4); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count starts again for each case, so a notification is charged to the change that
        // caused it.
        notified = 0;
        c.change();
        EXPECT_EQ(notified, c.notifications);
    }
    EXPECT_EQ(options.HourHandWidth(), 1);
}

TEST(HandOptionsTest, TheFaceIsACopyAndNeverMissing) {
    TVpHandOptions options;
    // The address is kept to show that setting or clearing the face changes the bitmap in place. A
    // reference that a caller holds stays good as long as the options live.
    const TBitmap* face = &options.ClockFace();
    TBitmap picture;
    picture.SetSize(8, 6);
    options.SetClockFace(&picture);
    // Shrinking the caller's picture afterwards must not reach the face, which stays at 8 x 6.
    picture.SetSize(2, 2);
    EXPECT_EQ(options.ClockFace().Width(), 8);
    EXPECT_EQ(options.ClockFace().Height(), 6);

    options.SetClockFace(nullptr);
    // Null empties the face instead of removing it, so callers of ClockFace() need no null check.
    EXPECT_TRUE(options.ClockFace().Empty());
    EXPECT_EQ(&options.ClockFace(), face);
}

TEST(HandOptionsTest, AssignTakesTheHandsAndHandlerButNotFaceOrMarks) {
    TVpHandOptions source;
    int sourceNotified = 0;
    source.ChangeHandler = [&](TVpHandOptions*) { ++sourceNotified; };
    // Lengths, widths and colours all differ between the three hands, so a value copied to the
    // wrong hand would show.
    source.SetHourHandColor(clBlue);
    source.SetHourHandLength(55);
    source.SetHourHandWidth(7);
    source.SetMinuteHandColor(clGreen);
    source.SetMinuteHandLength(66);
    source.SetMinuteHandWidth(6);
    source.SetSecondHandColor(clYellow);
    source.SetSecondHandLength(77);
    source.SetSecondHandWidth(5);
    source.SetShowSecondHand(true);
    source.SetSolidHands(true);
    // The opposite of the initial value, so that the target's marks, still true at the end, prove
    // that they were not copied.
    source.SetDrawMarks(false);
    TBitmap picture;
    picture.SetSize(3, 3);
    source.SetClockFace(&picture);

    TVpHandOptions target;
    int targetNotified = 0;
    target.ChangeHandler = [&](TVpHandOptions*) { ++targetNotified; };
    // The setters above have already notified; only what Assign does is to be counted.
    sourceNotified = 0;
    target.Assign(source);

    // Assign is silent on both sides: neither the handler that the target loses nor the one it
    // takes over hears of it.
    EXPECT_EQ(targetNotified, 0);
    EXPECT_EQ(sourceNotified, 0);
    EXPECT_EQ(target.HourHandColor(), clBlue);
    EXPECT_EQ(target.HourHandLength(), 55);
    EXPECT_EQ(target.HourHandWidth(), 7);
    EXPECT_EQ(target.MinuteHandColor(), clGreen);
    EXPECT_EQ(target.MinuteHandLength(), 66);
    EXPECT_EQ(target.MinuteHandWidth(), 6);
    EXPECT_EQ(target.SecondHandColor(), clYellow);
    EXPECT_EQ(target.SecondHandLength(), 77);
    EXPECT_EQ(target.SecondHandWidth(), 5);
    EXPECT_TRUE(target.ShowSecondHand());
    EXPECT_TRUE(target.SolidHands());
    EXPECT_TRUE(target.DrawMarks());
    EXPECT_TRUE(target.ClockFace().Empty());

    // The handler came with the copy: the target now reports to the source's owner.
    target.SetHourHandWidth(9);
    // From 7 to 9 is a real change, so exactly one notification is due, and it goes to the copied
    // handler.
    EXPECT_EQ(sourceNotified, 1);
    EXPECT_EQ(targetNotified, 0);
}

TEST_F(ClockControlTest, OutOfRangeAndUnchangedValuesAreIgnoredWithoutARepaint) {
    // Each case names a setter call, the value to read back and whether the clock paints. An
    // ignored value must leave both the property and the screen alone.
    struct Case {
        const char* name;
        std::function<void(TVpClock&)> set;
        std::function<int(const TVpClock&)> get;
        int expected;
        bool repaints;
    };
    const auto hourWidth = [](const TVpClock& c) { return c.AnalogOptions().HourHandWidth(); };
    const auto minuteWidth = [](const TVpClock& c) { return c.AnalogOptions().MinuteHandWidth(); };
    const auto secondWidth = [](const TVpClock& c) { return c.AnalogOptions().SecondHandWidth(); };
    const auto hour = [](const TVpClock& c) { return c.HourOffset(); };
    const auto minute = [](const TVpClock& c) { return c.MinuteOffset(); };
    const auto second = [](const TVpClock& c) { return c.SecondOffset(); };
    // The limits themselves are taken for hours (24) and minutes (60), but seconds end at 59, and
    // a width must be at least 1. A value beyond them is dropped, not clamped: hour offset 25
    // leaves 0, not 24.
    const std::vector<Case> cases = {
        {"hour width 0", [](TVpClock& c) { c.AnalogOptions().SetHourHandWidth(0); }, hourWidth, 4,
         false},
        {"hour width -3", [](TVpClock& c) { c.AnalogOptions().SetHourHandWidth(-3); }, hourWidth, 4,
         false},
        {"hour width 1", [](TVpClock& c) { c.AnalogOptions().SetHourHandWidth(1); }, hourWidth, 1,
         true},
        {"minute width 0", [](TVpClock& c) { c.AnalogOptions().SetMinuteHandWidth(0); },
         minuteWidth, 3, false},
        {"second width -1", [](TVpClock& c) { c.AnalogOptions().SetSecondHandWidth(-1); },
         secondWidth, 1, false},
        {"same second width", [](TVpClock& c) { c.AnalogOptions().SetSecondHandWidth(1); },
         secondWidth, 1, false},
        {"hour offset 25", [](TVpClock& c) { c.SetHourOffset(25); }, hour, 0, false},
        {"hour offset -25", [](TVpClock& c) { c.SetHourOffset(-25); }, hour, 0, false},
        {"hour offset -24", [](TVpClock& c) { c.SetHourOffset(-24); }, hour, -24, true},
        {"hour offset 24", [](TVpClock& c) { c.SetHourOffset(24); }, hour, 24, true},
        {"same hour offset", [](TVpClock& c) { c.SetHourOffset(0); }, hour, 0, false},
        {"minute offset -61", [](TVpClock& c) { c.SetMinuteOffset(-61); }, minute, 0, false},
        {"minute offset 61", [](TVpClock& c) { c.SetMinuteOffset(61); }, minute, 0, false},
        {"minute offset 60", [](TVpClock& c) { c.SetMinuteOffset(60); }, minute, 60, true},
        {"minute offset -60", [](TVpClock& c) { c.SetMinuteOffset(-60); }, minute, -60, true},
        {"second offset 60", [](TVpClock& c) { c.SetSecondOffset(60); }, second, 0, false},
        {"second offset -60", [](TVpClock& c) { c.SetSecondOffset(-60); }, second, 0, false},
        {"second offset -59", [](TVpClock& c) { c.SetSecondOffset(-59); }, second, -59, true},
    };
    PaintCountingClock clock(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the defaults again.
        clock.AnalogOptions().SetHourHandWidth(4);
        // Resetting may itself ask for repaints. They are over before the count begins, because
        // PaintsAfter settles the clock first.
        clock.AnalogOptions().SetMinuteHandWidth(3);
        clock.AnalogOptions().SetSecondHandWidth(1);
        clock.SetHourOffset(0);
        clock.SetMinuteOffset(0);
        clock.SetSecondOffset(0);
        const int paints = PaintsAfter(clock, [&] { c.set(clock); });
        EXPECT_EQ(c.get(clock), c.expected);
        // Only whether the clock painted matters here, not how often.
        EXPECT_EQ(paints > 0, c.repaints) << paints << " paints";
    }
}

TEST_F(ClockControlTest, OptionChangesRepaintTheAnalogClock) {
    PaintCountingClock clock(nullptr);
    TBitmap picture;
    picture.SetSize(10, 10);
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.AnalogOptions().SetClockFace(&picture); }), 1);
    // The same picture paints again, since the face setter notifies without comparing.
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.AnalogOptions().SetClockFace(&picture); }), 1);
    // Red is the colour a new clock gives its second hand, so nothing changes and nothing is
    // painted.
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.AnalogOptions().SetSecondHandColor(clRed); }), 0);
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.AnalogOptions().SetSecondHandColor(clBlue); }), 1);
    // The digital options act on the digital display only.
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.DigitalOptions().SetOnColor(clRed); }), 0);
}

TEST_F(ClockControlTest, AStoredActiveClockStartsOnceWhenLoadingEnds) {
    TVpClock clock(nullptr);
    clock.BeginLoading();
    clock.SetActive(true);
    // While loading, SetActive only records the wish. Going on, off and on again must leave no
    // trigger, timer call or time behind.
    clock.SetActive(false);
    clock.SetActive(true);
    EXPECT_TRUE(clock.Active());
    EXPECT_TRUE(clock.TickPool().Triggers().empty());
    EXPECT_EQ(clock.TickTriggerHandle(), -1);
    EXPECT_EQ(timers.Timer().calls.size(), 0u);
    EXPECT_EQ(clock.DisplayTime(), 0.0);

    clock.EndLoading();
    ASSERT_EQ(clock.TickPool().Triggers().size(), 1u);
    // The single trigger asks for 500, and the timer of the pool runs at that same period.
    EXPECT_EQ(clock.TickPool().Triggers()[0]->Interval, 500u);
    EXPECT_EQ(clock.TickTriggerHandle(), clock.TickPool().Triggers()[0]->Handle);
    EXPECT_TRUE(clock.Active());
    EXPECT_TRUE(timers.Timer().running);
    EXPECT_EQ(timers.Timer().period, 500u);
    // Seeded with the local time as it stands, date and all.
    EXPECT_EQ(clock.DisplayTime(), aMorning);

    // Activating an active clock must not add a second trigger.
    clock.SetActive(true);
    EXPECT_EQ(clock.TickPool().Triggers().size(), 1u);
}

TEST_F(ClockControlTest, AStoredInactiveClockStaysStopped) {
    TVpClock clock(nullptr);
    clock.BeginLoading();
    clock.SetActive(false);
    // The end of loading starts a clock only if the stored value was on.
    clock.EndLoading();
    EXPECT_FALSE(clock.Active());
    EXPECT_TRUE(clock.TickPool().Triggers().empty());
}

TEST_F(ClockControlTest, StartingAndStoppingRepaintButStoppingAStoppedClockDoesNot) {
    PaintCountingClock clock(nullptr);
    // One clock goes through all four steps, so each count depends on the state the step before it
    // left.
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetActive(false); }), 0);
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetActive(true); }), 1);
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetActive(true); }), 0);
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetActive(false); }), 1);
    EXPECT_TRUE(clock.TickPool().Triggers().empty());
    EXPECT_EQ(clock.TickTriggerHandle(), -1);
    // With its last trigger gone the pool stops its timer as well.
    EXPECT_FALSE(timers.Timer().running);
    // A stopped clock keeps the time it showed last.
    EXPECT_EQ(clock.DisplayTime(), aMorning);
}

TEST_F(ClockControlTest, NoTimerLeftLeavesTheClockActiveWithoutHandleOrTime) {
    PaintCountingClock clock(nullptr);
    // From here the window timer refuses to start, which activation reports as ENoTimersAvailable.
    timers.FailStart(true);
    // The exception is caught inside the action, so PaintsAfter still handles the pending events
    // and its count means something.
    int paints =
        PaintsAfter(clock, [&] { EXPECT_THROW(clock.SetActive(true), ENoTimersAvailable); });
    // The throw comes after the clock is marked active but before it has a handle, a time or a
    // repaint, which is the state checked here.
    EXPECT_EQ(paints, 0);
    EXPECT_TRUE(clock.Active());
    EXPECT_EQ(clock.TickTriggerHandle(), -1);
    EXPECT_EQ(clock.DisplayTime(), 0.0);

    // Stopping it has no trigger to remove, and still repaints.
    timers.ClearCalls();
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetActive(false); }), 1);
    EXPECT_FALSE(clock.Active());
    // With the handle at -1 there is no trigger to remove, so the pool and its timer are left
    // alone.
    EXPECT_TRUE(timers.Timer().calls.empty());
}

TEST_F(ClockControlTest, TheEndOfLoadingPassesTheAnalogOptionsOn) {
    // Nothing else in the end of loading repaints a clock that stays stopped.
    PaintCountingClock clock(nullptr);
    // The clock is shown before loading begins, so its first paint cannot be taken for the one
    // that EndLoading causes.
    ShowAndSettle(clock);
    clock.BeginLoading();
    clock.SetActive(false);
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.EndLoading(); }), 1);

    // The repaint caused by the switch itself is over before PaintsAfter counts. The analog
    // options then have nothing to repaint on a digital display, hence 0.
    clock.SetDisplayMode(dmDigital);
    clock.BeginLoading();
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.EndLoading(); }), 0);
}

TEST_F(ClockControlTest, ChangingTheModeStopsARunningClockAtTwelve) {
    TVpClock clock(nullptr);
    clock.SetActive(true);
    // The time must be other than zero here, or the 0.0 expected after the change would prove
    // nothing.
    ASSERT_EQ(clock.DisplayTime(), aMorning);

    clock.SetClockMode(cmTimer);
    EXPECT_FALSE(clock.Active());
    EXPECT_EQ(clock.TickTriggerHandle(), -1);
    EXPECT_TRUE(clock.TickPool().Triggers().empty());
    // Zero is midnight, which puts the hands at twelve.
    EXPECT_EQ(clock.DisplayTime(), 0.0);
    EXPECT_TRUE(clock.DigitalOptions().MilitaryTime());

    clock.SetClockMode(cmClock);
    EXPECT_FALSE(clock.Active());
    EXPECT_EQ(clock.DisplayTime(), 0.0);
    // The mode sets the 24-hour choice itself: the timer mode has it on and returning to the clock
    // mode turns it off, although a new clock starts with it on. A round trip therefore does not
    // bring the old choice back.
    EXPECT_FALSE(clock.DigitalOptions().MilitaryTime());
}

TEST_F(ClockControlTest, LeavingTheDigitalDisplayRestoresTheSavedSize) {
    struct Case {
        int width, height;
        int restoredWidth, restoredHeight;
    };
    // In these cases a size comes back if it is no wider than high. A wider one returns as the
    // default 136 x 136, even when it is wider by a single pixel, as 137 x 136.
    const std::vector<Case> cases = {
        {200, 300, 200, 300},
        {150, 150, 150, 150},
        {300, 200, 136, 136},
        {137, 136, 136, 136},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TVpClock clock(nullptr);
        // A colour that the hands and marks do not use by default makes the background easy to
        // recognise in the corner pixels below.
        clock.SetColor(clFuchsia);
        clock.SetBounds(0, 0, c.width, c.height);

        clock.SetDisplayMode(dmDigital);
        // Fatal, because the next lines read through this pointer.
        ASSERT_NE(clock.LedDisplay(), nullptr);
        EXPECT_EQ(clock.Width(), clock.LedDisplay()->width());
        EXPECT_EQ(clock.Height(), clock.LedDisplay()->height());
        // The digital display decides the size; other sizes do not stick.
        clock.SetBounds(0, 0, 400, 400);
        EXPECT_EQ(clock.Width(), clock.LedDisplay()->width());

        clock.SetDisplayMode(dmAnalog);
        // The LED display exists only in digital mode, so a pointer to it must not be kept across
        // a change of mode.
        EXPECT_EQ(clock.LedDisplay(), nullptr);
        EXPECT_EQ(clock.Width(), c.restoredWidth);
        EXPECT_EQ(clock.Height(), c.restoredHeight);
        ASSERT_EQ(clock.FaceBuffer().Width(), c.restoredWidth);
        ASSERT_EQ(clock.FaceBuffer().Height(), c.restoredHeight);
        const QImage& face = clock.FaceBuffer().Image();
        // Opposite corners in the background colour show that the buffer was redrawn over its
        // whole restored size, not merely resized.
        EXPECT_EQ(face.pixel(0, 0), PlainColorToRgb(clFuchsia));
        EXPECT_EQ(face.pixel(c.restoredWidth - 1, c.restoredHeight - 1),
                  PlainColorToRgb(clFuchsia));
    }
}

TEST_F(ClockControlTest, TheDigitalDisplayShowsTheTimeAndFollowsItsOptions) {
    TVpClock clock(nullptr);
    clock.SetDisplayMode(dmDigital);
    ASSERT_NE(clock.LedDisplay(), nullptr);
    // Activation takes the 24-hour choice from the options.
    clock.SetActive(true);
    EXPECT_EQ(clock.LedDisplay()->Text(), QStringLiteral("10:05:30"));
    // Kept to show that the display becomes narrower once the seconds go.
    const int width = clock.Width();

    clock.DigitalOptions().SetShowSeconds(false);
    EXPECT_EQ(clock.LedDisplay()->Text(), QStringLiteral("10:05"));
    EXPECT_LT(clock.Width(), width);
    EXPECT_EQ(clock.Width(), clock.LedDisplay()->width());
    // The face buffer follows the new width even though the LED display is what shows the time.
    EXPECT_EQ(clock.FaceBuffer().Width(), clock.Width());

    // The clock is stopped and started around the change because activation is what hands the
    // 12-hour choice to the display.
    clock.SetActive(false);
    clock.DigitalOptions().SetMilitaryTime(false);
    clock.SetActive(true);
    // Hour 15 becomes 03 pm. The seconds are missing because they were switched off above.
    clock.UpdateDisplayTime(platform::EncodeTime(15, 7, 0, 0));
    EXPECT_EQ(clock.LedDisplay()->Text(), QStringLiteral("03:07 pm"));
    // The hour after midnight reads 12 am, not 00.
    clock.UpdateDisplayTime(platform::EncodeTime(0, 7, 0, 0));
    EXPECT_EQ(clock.LedDisplay()->Text(), QStringLiteral("12:07 am"));
}

TEST_F(ClockControlTest, EveryBoundsChangeResizesTheFaceBufferAndRepaints) {
    PaintCountingClock clock(nullptr);
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetBounds(0, 0, 300, 200); }), 1);
    EXPECT_EQ(clock.Width(), 300);
    EXPECT_EQ(clock.Height(), 200);
    EXPECT_EQ(clock.FaceBuffer().Width(), 300);
    EXPECT_EQ(clock.FaceBuffer().Height(), 200);
    // Equal bounds are not filtered out, unlike an equal pixel ratio, so this repaints once more.
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetBounds(0, 0, 300, 200); }), 1);
    // Setting the width alone takes the same path: the buffer follows and the height stays at 200.
    clock.SetWidth(50);
    EXPECT_EQ(clock.FaceBuffer().Width(), 50);
    EXPECT_EQ(clock.FaceBuffer().Height(), 200);
}

// The ratio scales the picture, never the logical size: each side times the ratio, rounded as
// Qt rounds a window's size (halves away from zero). Only a real change repaints.
TEST_F(ClockControlTest, ThePixelRatioSizesThePictureAndRepaintsOnlyOnAChange) {
    PaintCountingClock clock(nullptr);
    EXPECT_EQ(clock.PixelRatio(), 1.0);
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetPixelRatio(1.0); }), 0);
    // NaN needs care of its own: every ordering comparison with it is false, so a test for "zero
    // or less" would let it through. Each of these values leaves the ratio at 1.
    for (const double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetPixelRatio(bad); }), 0) << bad;
        EXPECT_EQ(clock.PixelRatio(), 1.0) << bad;
    }
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetPixelRatio(2.0); }), 1);
    // 136 times 2 is 272, while the logical size stays at 136.
    EXPECT_EQ(clock.FaceBuffer().Width(), 272);
    EXPECT_EQ(clock.FaceBuffer().Height(), 272);
    EXPECT_EQ(PaintsAfter(clock, [&] { clock.SetPixelRatio(2.0); }), 0);
    struct Case {
        int Width;
        int Height;
        double Ratio;
        int PhysicalWidth;
        int PhysicalHeight;
    };
    // 225 at 1.5 is 337.5 and becomes 338; 225 at 1.25 is 281.25 and becomes 281. The halves 62.5
    // (50 at 1.25) and 112.5 (225 at 0.5) must give 63 and 113, where rounding to the even number
    // would give 62 and 112.
    for (const Case c : {Case{225, 225, 1.5, 338, 338}, Case{225, 225, 1.25, 281, 281},
                         Case{225, 225, 1.75, 394, 394}, Case{137, 50, 1.25, 171, 63},
                         Case{301, 300, 1.5, 452, 450}, Case{225, 225, 2, 450, 450},
                         Case{225, 225, 0.5, 113, 113}}) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " at " << c.Ratio);
        // Either order gives the same picture.
        clock.SetPixelRatio(1);
        clock.SetBounds(0, 0, c.Width, c.Height);
        clock.SetPixelRatio(c.Ratio);
        EXPECT_EQ(clock.Width(), c.Width);
        EXPECT_EQ(clock.Height(), c.Height);
        EXPECT_EQ(clock.FaceBuffer().Width(), c.PhysicalWidth);
        EXPECT_EQ(clock.FaceBuffer().Height(), c.PhysicalHeight);
        // The picture's rectangle is in physical pixels, like the buffer and unlike Width() and
        // Height().
        EXPECT_EQ(clock.PictureRect(), (TRect{0, 0, c.PhysicalWidth, c.PhysicalHeight}));
        // Now the ratio is already set when the bounds change. Passing through 10 x 10 makes sure
        // that the buffer is sized anew.
        clock.SetBounds(0, 0, 10, 10);
        clock.SetBounds(0, 0, c.Width, c.Height);
        EXPECT_EQ(clock.FaceBuffer().Width(), c.PhysicalWidth);
        EXPECT_EQ(clock.FaceBuffer().Height(), c.PhysicalHeight);
    }
}

// A window timer that notes, at every stop, how many triggers its pool still holds.
class PoolWatchingTimer final : public platform::WindowTimer {
public:
    explicit PoolWatchingTimer(std::function<void()> onStop) : onStop_(std::move(onStop)) {}
    // Starting always succeeds, so the clock under test activates normally whatever period it asks
    // for.
    bool Start(std::uint32_t) override { return true; }
    // The pool is looked at from inside the stop, the only moment at which the order of the
    // teardown can be seen.
    void Stop() override { onStop_(); }

private:
    std::function<void()> onStop_;
};

TEST_F(ClockControlTest, DestroyingARunningClockRemovesItsTriggerBeforeThePoolGoes) {
    // Null until the clock runs, so that stops during the setup are not recorded.
    const TVpTimerPool* pool = nullptr;
    std::vector<std::size_t> triggersAtStop;
    // The factory is replaced before the clock is made, so that its pool gets the watching timer.
    // The lambdas hold references to the two locals above, which are declared before the clock and
    // outlive it.
    services.SetWindowTimers([&]() -> std::unique_ptr<platform::WindowTimer> {
        return std::make_unique<PoolWatchingTimer>([&] {
            if (pool)
                triggersAtStop.push_back(pool->Triggers().size());
        });
    });
    auto clock = std::make_unique<TVpClock>(nullptr);
    clock->SetActive(true);
    ASSERT_EQ(clock->TickPool().Triggers().size(), 1u);
    pool = &clock->TickPool();
    // Had the pool gone with the trigger still in it, a 1 would stand in the list.
    clock.reset();

    // The removal stops the timer, and so does the pool's own end: both with nothing left.
    EXPECT_EQ(triggersAtStop, (std::vector<std::size_t>{0, 0}));
}

TEST_F(ClockControlTest, ATimerFailureWhileBeingDestroyedDoesNotEndTheProgram) {
    auto clock = std::make_unique<TVpClock>(nullptr);
    // A failed start leaves its trigger in the pool without a handle to remove it by.
    timers.FailStart(true);
    EXPECT_THROW(clock->SetActive(true), ENoTimersAvailable);
    // Clears the active flag that the failed start left on; otherwise the next activation would
    // change nothing.
    clock->SetActive(false);
    timers.FailStart(false);
    clock->SetActive(true);
    // One trigger is the stray from the failed start and the other is the clock's own, the only
    // one whose handle it knows.
    ASSERT_EQ(clock->TickPool().Triggers().size(), 2u);
    // Removing the clock's own trigger now restarts the timer for the stray one, and fails.
    timers.FailStart(true);
    // An exception that leaves a destructor ends the program through std::terminate, so the failed
    // restart has to be held back inside the clock.
    clock.reset();
    // The teardown went on to its end in spite of the failure, and the timer was released too.
    EXPECT_TRUE(timers.Timer().destroyed);
}

TEST_F(ClockControlTest, TheWheelGoesToTheControlsOwnNotification) {
    TVpClock clock(nullptr);
    std::vector<std::string> calls;
    // The handler notes shift state, delta and position as one text, so a single comparison checks
    // all three and also that it was called exactly once.
    clock.OnMouseWheel = [&](QObject* sender, TShiftState shift, int delta, TPoint pos) {
        EXPECT_EQ(sender, &clock);
        calls.push_back(std::to_string(shift) + " " + std::to_string(delta) + " " +
                        std::to_string(pos.X) + "," + std::to_string(pos.Y));
    };
    // The local and global positions differ on purpose, to show which of them the handler is
    // given. The -120 is one notch of a usual wheel, turned towards the user.
    QWheelEvent wheel(QPointF(12, 34), QPointF(112, 134), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&clock, &wheel);
    // An accepted event does not travel on to a parent widget.
    EXPECT_TRUE(wheel.isAccepted());
    // The position handed over is the global 112,134, not the 12,34 within the control.
    EXPECT_EQ(calls, (std::vector<std::string>{std::to_string(ssShift) + " -120 112,134"}));
}

} // namespace
