// The clock's time keeping: the tick's offset arithmetic, the change test and its events.
#include "clock/VpClock.h"
#include "platform/core/ErrorBox.h"
#include "tests/support/FakeWindowTimer.h"
#include "tests/support/PaintCountingClock.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::EncodeTime;

// A day far from the epoch, so that a tick that kept the date would show.
constexpr TDateTime someDay = 45000;

// The date and the milliseconds don't appear in the text, so checks that depend on either compare
// DisplayTime() with an EncodeTime() value instead.
std::string Shown(TDateTime value) {
    const platform::TimeParts p = platform::DecodeTime(value);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.Hour, p.Minute, p.Second);
    return text;
}

class ClockTickTest : public ::testing::Test {
protected:
    ClockTickTest() {
        // The lambda reads the member at each call, so a later SetLocal() is seen without
        // installing the function again.
        services.SetNow([this] { return now; });
    }

    // Only changes what the clock will read next; the clock itself moves at a Tick(), a
    // SetActive(true) or a fired timer.
    void SetLocal(int hour, int minute, int second, int ms = 0) {
        now = someDay + EncodeTime(hour, minute, second, ms);
    }
    // Calls the handler directly, so it also works on a clock that was not activated, and an
    // exception from an event reaches the test. A tick through timers.Fire() goes by way of the
    // pool, which reports the exception instead.
    static void Tick(TVpClock& clock) { clock.ClockTick(&clock.TickPool(), 0, 500, 0); }

    // Records the change events in the order they come, with the time each one saw.
    void Record(TVpClock& clock) {
        clock.OnHourChange = [this](TVpCustomClock* c) { Note("hour", c); };
        clock.OnMinuteChange = [this](TVpCustomClock* c) {
            Note("minute", c);
            // The event is noted before the throw, so a failed one is still in the list. The flag
            // is cleared first, so only one call fails and the retry can succeed.
            if (failMinute) {
                failMinute = false;
                throw std::runtime_error("minute handler failed");
            }
        };
        clock.OnSecondChange = [this](TVpCustomClock* c) { Note("second", c); };
    }
    // The time is read while the event runs, so each entry shows that DisplayTime() was already
    // the new one by then.
    void Note(const char* event, TVpCustomClock* clock) {
        events.push_back(std::string(event) + " " + Shown(clock->DisplayTime()));
    }

    // Must stay ahead of the two fakes: members are built in the order of declaration, and both
    // take the services in their initializers.
    TestServices services;
    fakes::FakeWindowTimers timers{services};
    fakes::FakeTickCount ticks{services, 1000};
    TDateTime now = 0;
    std::vector<std::string> events;
    bool failMinute = false;
};

TEST_F(ClockTickTest, OffsetsShiftTheShownTimeWithCarryAndWrap) {
    struct Case {
        int hour, minute, second;
        int hourOffset, minuteOffset, secondOffset;
        int shownHour, shownMinute;
    };
    // The minutes are shifted first and their carry goes to the hour. For 23:30 with 24 and 40: 30
    // + 40 = 70 gives minute 10 and carry 1, then 23 + 24 + 1 = 48 wraps to hour 0. For 0:00 with
    // -24 and -60 the hour is 0 - 24 - 1 = -25, and adding 24 once would still leave -1. The
    // second offset has no effect on the shown time here.
    const std::vector<Case> cases = {
        {10, 5, 30, 0, 0, 0, 10, 5},
        {10, 5, 30, 0, -10, 0, 9, 55},
        {10, 5, 30, 0, -60, 0, 9, 5},
        {10, 5, 30, 0, 60, 0, 11, 5},
        {10, 5, 30, 3, 0, 0, 13, 5},
        {10, 5, 30, -11, 0, 0, 23, 5},
        {23, 50, 0, 0, 15, 0, 0, 5},
        {0, 10, 0, 0, -15, 0, 23, 55},
        {23, 30, 0, 24, 40, 0, 0, 10},
        {0, 20, 0, -24, -30, 0, 23, 50},
        // The carry is the floor of the minutes over 60, at both ends of its range.
        {10, 0, 1, 0, -1, 0, 9, 59},
        {10, 0, 1, 0, -60, 0, 9, 0},
        {10, 59, 1, 0, 1, 0, 11, 0},
        {10, 59, 1, 0, 60, 0, 11, 59},
        {10, 0, 1, 0, 59, 0, 10, 59},
        {0, 0, 1, 0, -60, 0, 23, 0},
        // A carry on top of a full day's offset needs more than one turn of the wrap.
        {0, 0, 1, -24, -60, 0, 23, 0},
        {23, 59, 1, 24, 60, 0, 0, 59},
        {10, 5, 30, 0, 0, 59, 10, 5},
        {10, 5, 30, 0, 0, -59, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.hour << ":" << c.minute << ":" << c.second << " offsets " << c.hourOffset
                     << " " << c.minuteOffset << " " << c.secondOffset);
        // A new clock for each case, so that neither offsets nor the time shown before carry over.
        TVpClock clock(nullptr);
        clock.SetHourOffset(c.hourOffset);
        clock.SetMinuteOffset(c.minuteOffset);
        clock.SetSecondOffset(c.secondOffset);
        SetLocal(c.hour, c.minute, c.second, 250);
        Tick(clock);
        // The date is dropped; the second and the milliseconds are the local ones.
        EXPECT_EQ(clock.DisplayTime(), EncodeTime(c.shownHour, c.shownMinute, c.second, 250));
    }
}

TEST_F(ClockTickTest, TheFirstChangeRaisesOnlyWhatDiffersFromZero) {
    struct Case {
        int hour, minute, second;
        std::vector<std::string> events;
    };
    // A new clock's last hour, minute and second are zero, so a field that is zero at the first
    // tick counts as unchanged and raises nothing.
    const std::vector<Case> cases = {
        {0, 0, 5, {"second 00:00:05"}},
        {0, 7, 0, {"minute 00:07:00"}},
        {3, 0, 0, {"hour 03:00:00"}},
        {3, 7, 5, {"hour 03:07:05", "minute 03:07:05", "second 03:07:05"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(EncodeTime(c.hour, c.minute, c.second, 0)));
        TVpClock clock(nullptr);
        Record(clock);
        events.clear();
        SetLocal(c.hour, c.minute, c.second);
        Tick(clock);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(clock.LastHour(), c.hour);
        EXPECT_EQ(clock.LastMinute(), c.minute);
        EXPECT_EQ(clock.LastSecond(), c.second);
    }
}

TEST_F(ClockTickTest, BoundariesRaiseTheirEventsInOrderEachSeeingTheNewTime) {
    TVpClock clock(nullptr);
    Record(clock);
    // The first tick only sets the starting point: its events, raised against the initial zeros,
    // are cleared so that just the boundary's remain.
    SetLocal(10, 4, 59);
    Tick(clock);
    events.clear();

    SetLocal(10, 5, 0);
    Tick(clock);
    EXPECT_EQ(events, (std::vector<std::string>{"minute 10:05:00", "second 10:05:00"}));
    events.clear();

    SetLocal(10, 59, 59);
    Tick(clock);
    events.clear();
    SetLocal(11, 0, 0);
    Tick(clock);
    EXPECT_EQ(events,
              (std::vector<std::string>{"hour 11:00:00", "minute 11:00:00", "second 11:00:00"}));
}

TEST_F(ClockTickTest, OnlyTheFirstTickOfEachShownSecondChangesAnything) {
    PaintCountingClock clock(nullptr);
    Record(clock);
    ShowAndSettle(clock);
    // Activation shows the local second already, so its ticks find nothing new in it.
    SetLocal(10, 5, 30, 100);
    clock.SetActive(true);
    FlushEvents();
    clock.paints = 0;

    // The local time must be set before Fire(), since the tick reads it. A failed ASSERT_TRUE
    // leaves only this lambda, not the test.
    const auto fire = [&](int hour, int minute, int second, int ms) {
        SetLocal(hour, minute, second, ms);
        ticks.Advance(500);
        ASSERT_TRUE(timers.Fire());
        FlushEvents();
    };
    fire(10, 5, 30, 600);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(clock.paints, 0);
    // The date and the 100 ms are still those of the activation, so the tick at 600 ms wrote
    // nothing.
    EXPECT_EQ(clock.DisplayTime(), someDay + EncodeTime(10, 5, 30, 100));

    // All three events come although only the second moved: activation set the shown time but left
    // the last seen fields at zero.
    fire(10, 5, 31, 100);
    EXPECT_EQ(events,
              (std::vector<std::string>{"hour 10:05:31", "minute 10:05:31", "second 10:05:31"}));
    EXPECT_EQ(clock.paints, 1);
    EXPECT_EQ(clock.DisplayTime(), EncodeTime(10, 5, 31, 100));

    events.clear();
    clock.paints = 0;
    fire(10, 5, 31, 600);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(clock.paints, 0);
}

TEST_F(ClockTickTest, TheLastSeenTimeOutlivesAStopAndAStart) {
    TVpClock clock(nullptr);
    Record(clock);
    SetLocal(10, 5, 30);
    Tick(clock);
    ASSERT_EQ(events.size(), 3u);
    events.clear();

    clock.SetActive(true);
    clock.SetActive(false);
    clock.SetActive(true);
    EXPECT_EQ(clock.LastHour(), 10);
    EXPECT_EQ(clock.LastMinute(), 5);
    EXPECT_EQ(clock.LastSecond(), 30);
    // Only the second is new to the restarted clock.
    SetLocal(10, 5, 31);
    Tick(clock);
    EXPECT_EQ(events, (std::vector<std::string>{"second 10:05:31"}));
}

TEST_F(ClockTickTest, AnOffsetChangeShowsAtTheNextTick) {
    TVpClock clock(nullptr);
    SetLocal(10, 5, 30);
    Tick(clock);
    clock.SetHourOffset(2);
    EXPECT_EQ(Shown(clock.DisplayTime()), "10:05:30");
    // The local time has not moved, but the change test compares the shifted time, and 12:05:30
    // differs from the 10:05:30 on show.
    Tick(clock);
    EXPECT_EQ(Shown(clock.DisplayTime()), "12:05:30");
}

// The start shows the local time as it is; the offsets wait for the first tick.
TEST_F(ClockTickTest, ActivationShowsTheUnshiftedTimeUntilTheFirstTick) {
    TVpClock clock(nullptr);
    Record(clock);
    clock.SetHourOffset(3);
    clock.SetMinuteOffset(-10);
    SetLocal(10, 5, 30, 100);
    clock.SetActive(true);
    EXPECT_EQ(clock.DisplayTime(), someDay + EncodeTime(10, 5, 30, 100));
    EXPECT_TRUE(events.empty());

    SetLocal(10, 5, 30, 600);
    ticks.Advance(500);
    ASSERT_TRUE(timers.Fire());
    // 5 - 10 = -5 gives minute 55 and carry -1, and the hour is 10 + 3 - 1 = 12. The local second
    // is that of the activation, but the shifted time is new, so the tick counts.
    EXPECT_EQ(clock.DisplayTime(), EncodeTime(12, 55, 30, 600));
    EXPECT_EQ(events,
              (std::vector<std::string>{"hour 12:55:30", "minute 12:55:30", "second 12:55:30"}));
}

TEST_F(ClockTickTest, AFailingEventLeavesItsFieldAndTheLaterOnesForTheNextSecond) {
    PaintCountingClock clock(nullptr);
    Record(clock);
    SetLocal(10, 4, 59);
    Tick(clock);
    ShowAndSettle(clock);
    events.clear();

    failMinute = true;
    SetLocal(10, 5, 0);
    EXPECT_THROW(Tick(clock), std::runtime_error);
    FlushEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"minute 10:05:00"}));
    // The shown time is set before the events, while each last seen field is updated only after
    // its own event returns. The throw therefore leaves minute 4 and second 59 behind, and no
    // repaint follows.
    EXPECT_EQ(Shown(clock.DisplayTime()), "10:05:00");
    EXPECT_EQ(clock.LastHour(), 10);
    EXPECT_EQ(clock.LastMinute(), 4);
    EXPECT_EQ(clock.LastSecond(), 59);
    EXPECT_EQ(clock.paints, 0);

    // The same second again: nothing, though the minute event never completed.
    events.clear();
    // The shown time already reads 10:05:00, so the change test stops this tick before any field
    // is compared.
    SetLocal(10, 5, 0, 500);
    Tick(clock);
    EXPECT_TRUE(events.empty());

    SetLocal(10, 5, 1);
    Tick(clock);
    // Minute 5 is still compared with the 4 left by the failure, so its event comes again, now
    // with the new second's time.
    EXPECT_EQ(events, (std::vector<std::string>{"minute 10:05:01", "second 10:05:01"}));
    EXPECT_EQ(clock.LastMinute(), 5);
    EXPECT_EQ(clock.LastSecond(), 1);
}

TEST_F(ClockTickTest, AFailingEventThroughThePoolReachesTheErrorBoxAndTheClockGoesOn) {
    TVpClock clock(nullptr);
    Record(clock);
    SetLocal(10, 4, 59);
    clock.SetActive(true);

    failMinute = true;
    SetLocal(10, 5, 0);
    ticks.Advance(500);
    // Fire() still returns true: the exception ends in the error box and the timer keeps running
    // for the next tick.
    ASSERT_TRUE(timers.Fire());
    SetLocal(10, 5, 1);
    ticks.Advance(500);
    ASSERT_TRUE(timers.Fire());

    EXPECT_EQ(services.Texts, (std::vector<std::string>{"minute handler failed."}));
    EXPECT_EQ(Shown(clock.DisplayTime()), "10:05:01");
    EXPECT_EQ(clock.LastMinute(), 5);
    EXPECT_TRUE(clock.Active());
}

TEST_F(ClockTickTest, ACountdownThatRunsOutStopsTheClockAndSaysSo) {
    TVpClock clock(nullptr);
    clock.SetClockMode(cmCountdownTimer);
    // In countdown mode the offset is the time to count down from, and it shows at once, before
    // the start.
    clock.SetSecondOffset(1);
    EXPECT_EQ(Shown(clock.DisplayTime()), "00:00:01");
    int done = 0;
    clock.OnCountdownDone = [&](TVpCustomClock* sender) {
        EXPECT_EQ(sender, &clock);
        ++done;
    };
    clock.SetActive(true);

    // Only the tick count moves in this test, not the local time. Two steps of 500 ms use up the
    // one second, so the first must not end the countdown.
    ticks.Advance(500);
    ASSERT_TRUE(timers.Fire());
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(clock.Active());
    ticks.Advance(500);
    ASSERT_TRUE(timers.Fire());
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(clock.Active());
    EXPECT_EQ(clock.DisplayTime(), 0.0);
    // The stop also takes the clock's trigger out of the pool, and with none left there is no
    // timer to fire.
    EXPECT_TRUE(clock.TickPool().Triggers().empty());
    EXPECT_FALSE(timers.Fire());
}

} // namespace
