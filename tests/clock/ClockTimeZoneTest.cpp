// A clock in a time zone of its own: the zone's wall time from the real-time clock, across
// that zone's daylight-saving changes, whatever the machine's own zone.
#include "clock/VpClock.h"
#include "platform/core/SystemClock.h"
#include "tests/support/FakeWindowTimer.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Shown(TDateTime value) {
    const platform::TimeParts p = platform::DecodeTime(value);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.Hour, p.Minute, p.Second);
    return text;
}

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC)
        .toMSecsSinceEpoch();
}

class ClockTimeZoneTest : public ::testing::Test {
protected:
    ClockTimeZoneTest() {
        // The machine's zone is none of the zones under test, and its local time is frozen
        // elsewhere: a clock in a zone must follow neither.
        const char* previous = std::getenv("TZ");
        previousZone_ = previous ? previous : "";
        hadZone_ = previous != nullptr;
        ::setenv("TZ", "Asia/Tokyo", 1);
        ::tzset();
        services.SetNow([] { return 45000 + platform::EncodeTime(12, 34, 56, 0); });
        services.SetRealTime([this] { return realTime; });
    }
    ~ClockTimeZoneTest() override {
        if (hadZone_)
            ::setenv("TZ", previousZone_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    static void Tick(TVpClock& clock) { clock.ClockTick(&clock.TickPool(), 0, 500, 0); }

    void Record(TVpClock& clock) {
        clock.OnHourChange = [this](TVpCustomClock* c) { Note("hour", c); };
        clock.OnMinuteChange = [this](TVpCustomClock* c) { Note("minute", c); };
        clock.OnSecondChange = [this](TVpCustomClock* c) { Note("second", c); };
    }
    void Note(const char* event, TVpCustomClock* clock) {
        events.push_back(std::string(event) + " " + Shown(clock->DisplayTime()));
    }

    TestServices services;
    fakes::FakeWindowTimers timers{services};
    fakes::FakeTickCount ticks{services, 1000};
    std::int64_t realTime = 0;
    std::vector<std::string> events;

private:
    std::string previousZone_;
    bool hadZone_ = false;
};

TEST_F(ClockTimeZoneTest, TheZonesWallTimeAcrossItsSpringAndAutumnChanges) {
    struct Case {
        const char* zone;
        std::int64_t before; // the last second before the change
        const char* shownBefore;
        const char* shownAfter;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        // Spring: an hour is skipped, so all three change.
        {"America/New_York",
         Utc(2026, 3, 8, 6, 59, 59),
         "01:59:59",
         "03:00:00",
         {"hour 03:00:00", "minute 03:00:00", "second 03:00:00"}},
        // Autumn: the hour from one to two comes twice, so the hour stays and raises nothing.
        {"America/New_York",
         Utc(2026, 11, 1, 5, 59, 59),
         "01:59:59",
         "01:00:00",
         {"minute 01:00:00", "second 01:00:00"}},
        {"Europe/Berlin",
         Utc(2026, 3, 29, 0, 59, 59),
         "01:59:59",
         "03:00:00",
         {"hour 03:00:00", "minute 03:00:00", "second 03:00:00"}},
        {"Europe/Berlin",
         Utc(2026, 10, 25, 0, 59, 59),
         "02:59:59",
         "02:00:00",
         {"minute 02:00:00", "second 02:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.shownAfter);
        TVpClock clock(nullptr);
        clock.SetTimeZone(c.zone);
        ASSERT_EQ(clock.TimeZone(), QByteArray(c.zone));
        // Started a second earlier, so that the tick before the change is one the clock sees.
        realTime = c.before - 1000;
        clock.SetActive(true);
        realTime = c.before;
        Tick(clock);
        EXPECT_EQ(Shown(clock.DisplayTime()), c.shownBefore);
        EXPECT_EQ(clock.LastHour() * 10000 + clock.LastMinute() * 100 + clock.LastSecond(),
                  std::stoi(std::string(c.shownBefore).erase(5, 1).erase(2, 1)));
        Record(clock);
        realTime = c.before + 1000;
        Tick(clock);
        EXPECT_EQ(Shown(clock.DisplayTime()), c.shownAfter);
        EXPECT_EQ(events, c.events);
        events.clear();
        // The hands: the same picture as a clock in local time at the wall time shown.
        TVpClock local(nullptr);
        local.resize(clock.size());
        local.UpdateDisplayTime(clock.DisplayTime());
        ASSERT_NE(clock.ComposePicture(), nullptr);
        ASSERT_NE(local.ComposePicture(), nullptr);
        EXPECT_EQ(clock.FaceBuffer().Image(), local.FaceBuffer().Image());
    }
}

TEST_F(ClockTimeZoneTest, LocalTimeUntilAZoneIsSetAndAgainWhenItIsCleared) {
    TVpClock clock(nullptr);
    realTime = Utc(2026, 7, 1, 3, 4, 5);
    clock.SetActive(true);
    EXPECT_EQ(Shown(clock.DisplayTime()), "12:34:56");

    clock.SetTimeZone("Asia/Kolkata");
    Tick(clock);
    EXPECT_EQ(Shown(clock.DisplayTime()), "08:34:05");
    // An id that names no zone is ignored, as an offset out of range is.
    for (const char* wrong : {"Asia/Nowhere", "asia/kolkata ", "../etc/passwd"}) {
        clock.SetTimeZone(wrong);
        EXPECT_EQ(clock.TimeZone(), QByteArray("Asia/Kolkata")) << wrong;
    }
    clock.SetTimeZone({});
    Tick(clock);
    EXPECT_EQ(Shown(clock.DisplayTime()), "12:34:56");
}

TEST_F(ClockTimeZoneTest, AZoneSetOnARunningClockShowsAtOnceAsAtActivation) {
    realTime = Utc(2026, 7, 1, 3, 4, 5);
    // Activated with its zone: the zone's wall time from the first frame, before any tick.
    TVpClock zoned(nullptr);
    zoned.SetTimeZone("Asia/Kolkata");
    zoned.SetActive(true);
    EXPECT_EQ(Shown(zoned.DisplayTime()), "08:34:05");

    // Set on a running clock: shown at once, without events; the offsets wait for the next
    // tick, as after activation.
    TVpClock clock(nullptr);
    clock.SetActive(true);
    clock.SetMinuteOffset(10);
    Record(clock);
    clock.SetTimeZone("Europe/Berlin");
    EXPECT_EQ(Shown(clock.DisplayTime()), "05:04:05");
    EXPECT_EQ(events, std::vector<std::string>{});
    Tick(clock);
    EXPECT_EQ(Shown(clock.DisplayTime()), "05:14:05");
    // Back to local time at once too.
    clock.SetTimeZone({});
    EXPECT_EQ(Shown(clock.DisplayTime()), "12:34:56");

    // A stopped clock keeps what it shows until it starts.
    TVpClock stopped(nullptr);
    stopped.UpdateDisplayTime(platform::EncodeTime(1, 2, 3, 0));
    stopped.SetTimeZone("Asia/Kolkata");
    EXPECT_EQ(Shown(stopped.DisplayTime()), "01:02:03");
}

TEST(ZoneDateTime, KeepsTheZonesCalendarDayAcrossMidnightAndTheEpoch) {
    const QTimeZone tokyo("Asia/Tokyo");
    const QTimeZone honolulu("Pacific/Honolulu");
    // 15:00 UTC on 31 December 2026 is already 1 January in Tokyo.
    const TDateTime newYear = platform::ZoneDateTime(Utc(2026, 12, 31, 15, 0, 0), tokyo);
    EXPECT_EQ(newYear, double(QDate(1899, 12, 30).daysTo(QDate(2027, 1, 1))));
    // Before 1970 in the zone: the day still counts from 30 December 1899, time of day whole.
    const TDateTime before = platform::ZoneDateTime(Utc(1970, 1, 1, 5, 30, 0), honolulu);
    EXPECT_EQ(std::floor(before), double(QDate(1899, 12, 30).daysTo(QDate(1969, 12, 31))));
    EXPECT_EQ(Shown(before), "19:30:00");
}

} // namespace
