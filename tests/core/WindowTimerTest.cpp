// The window timer: the phase it keeps on the wall clock's grid, through late expiries,
// restarts, steps of the wall clock and modal loops in its handler; and the event loop's own
// wake-ups.
#include "platform/core/WindowTimer.h"
#include "platform/core/SystemClock.h"
#include "tests/support/FakeWindowTimer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <limits>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class PhasedTimerTest : public ::testing::Test {
protected:
    TestServices services;
    fakes::FakeTickCount ticks{services, 0};
    fakes::FakeEventLoop loop{services, ticks};
    std::unique_ptr<platform::WindowTimer> timer = platform::CurrentServices().CreateWindowTimer();
};

struct PhaseCase {
    const char* name;
    // Late wake-ups: each due tick count with how late it comes.
    std::vector<std::pair<std::int32_t, std::int32_t>> late;
    // Tick counts at which the timer is started again, with the same period.
    std::vector<std::int32_t> restarts;
    std::vector<std::int32_t> expiries;
};

TEST_F(PhasedTimerTest, ExpiriesKeepThePhaseOfTheLatestStart) {
    const PhaseCase cases[] = {
        {"on time", {}, {}, {500, 1000, 1500, 2000, 2500}},
        {"one late expiry moves no later one", {{500, 200}}, {}, {700, 1000, 1500, 2000, 2500}},
        {"late by nearly a period", {{1000, 499}}, {}, {500, 1499, 1500, 2000, 2500}},
        {"the ones missed are one expiry", {{500, 1100}}, {}, {1600, 2000, 2500}},
        // A grid point less than half a period ahead is passed over.
        {"a restart puts the phase on the grid again", {}, {300, 1850}, {1000, 1500, 2500}},
        {"a restart right after a late expiry", {{500, 200}}, {700}, {700, 1000, 1500, 2000, 2500}},
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ticks.Set(0);
        loop.Delivered.clear();
        loop.Lateness = [&c](std::int32_t due) {
            for (const auto& [at, by] : c.late)
                if (at == due)
                    return by;
            return 0;
        };
        timer->OnTimer = nullptr;
        ASSERT_TRUE(timer->Start(500));
        for (const std::int32_t at : c.restarts) {
            loop.RunUntil(at);
            ASSERT_TRUE(timer->Start(500));
        }
        loop.RunUntil(2600);
        EXPECT_THAT(loop.Delivered, ElementsAreArray(c.expiries));
        timer->Stop();
    }
}

TEST(WallGrid, TheDelayIsToTheNextPointAtLeastHalfAPeriodAhead) {
    constexpr std::int64_t point = fakes::FakeTickCount::WallAtStart;
    struct Case {
        std::int64_t wall;
        std::uint32_t period;
        std::uint32_t delay;
    };
    const Case cases[] = {
        {point, 500, 500},       {point - 10, 500, 510},  {point + 250, 500, 250},
        {point + 251, 500, 749}, {point + 499, 55, 501},  {point + 400, 55, 100},
        {point, 2000, 1000},     {point + 1, 2000, 1499}, {-1, 500, 511},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.wall - point) << " ms past a point, period " << c.period);
        EXPECT_EQ(platform::DelayToWallGrid(c.wall, c.period), c.delay);
    }
}

struct WallCase {
    const char* name;
    std::int32_t start;
    // Steps of the wall clock: the tick count at each with its size.
    std::vector<std::pair<std::int32_t, std::int64_t>> steps;
    bool frozen;
    std::vector<std::int32_t> expiries;
};

// The fake wall clock lies on a point of the grid at tick count 0 and runs with it.
TEST(PhasedTimerOnTheWall, ExpiriesFollowTheWallClocksGridThroughItsSteps) {
    const WallCase cases[] = {
        {"started on a point", 0, {}, false, {500, 1000, 1500, 2000, 2500}},
        {"started between two points", 137, {}, false, {500, 1000, 1500, 2000, 2500}},
        {"started just before a point", 300, {}, false, {1000, 1500, 2000, 2500}},
        {"a step forward", 0, {{1200, 200}}, false, {500, 1000, 1500, 1800, 2300}},
        {"a step back", 0, {{1200, -1350}}, false, {500, 1000, 1500, 1850, 2350}},
        {"a resume after an hour's suspend",
         0,
         {{1200, 3600123}},
         false,
         {500, 1000, 1500, 1877, 2377}},
        {"a wobble of two milliseconds",
         0,
         {{1200, 2}, {1700, -2}},
         false,
         {500, 1000, 1500, 2000, 2500}},
        // libfaketime's frozen clock: a steady period, never a spin.
        {"a frozen wall clock", 100, {}, true, {500, 900, 1300, 1700, 2100, 2500}},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestServices services;
        fakes::FakeTickCount ticks{services, 0};
        fakes::FakeEventLoop loop{services, ticks};
        const auto timer = platform::CurrentServices().CreateWindowTimer();
        ticks.Set(c.start);
        ticks.FreezeWall(c.frozen);
        ASSERT_TRUE(timer->Start(500));
        for (const auto& [at, by] : c.steps) {
            loop.RunUntil(at);
            ticks.StepWall(by);
        }
        loop.RunUntil(2600);
        EXPECT_THAT(loop.Delivered, ElementsAreArray(c.expiries));
    }
}

// A handler that runs a modal loop receives the expiries that come due meanwhile; a stop from
// inside ends them, and the handler's return starts nothing again.
TEST_F(PhasedTimerTest, AModalLoopInTheHandlerReceivesTheNextExpiries) {
    std::vector<std::int32_t> handled;
    timer->OnTimer = [&] {
        handled.push_back(ticks.Now());
        if (handled.size() == 1)
            loop.RunUntil(ticks.Now() + 1200);
        else if (handled.size() == 4)
            timer->Stop();
    };
    ASSERT_TRUE(timer->Start(400));
    loop.RunUntil(5000);
    EXPECT_THAT(handled, ElementsAre(500, 900, 1300, 1700));
}

// A wake-up that does what a test tells it: it records the delays asked of it.
class RecordingAlarm final : public platform::Alarm {
public:
    explicit RecordingAlarm(std::vector<std::uint32_t>& delays, const bool& fail)
        : delays_(delays), fail_(fail) {}
    bool Set(std::uint32_t delayMs) override {
        delays_.push_back(delayMs);
        return !fail_;
    }
    void Cancel() override {}

private:
    std::vector<std::uint32_t>& delays_;
    const bool& fail_;
};

TEST(PhasedTimer, ThePhaseHoldsAcrossTheTickCountsWrapAndAFailureIsReported) {
    TestServices services;
    fakes::FakeTickCount ticks{services, std::numeric_limits<std::int32_t>::max() - 100};
    std::vector<std::uint32_t> delays;
    bool fail = false;
    auto owned = std::make_unique<RecordingAlarm>(delays, fail);
    RecordingAlarm& alarm = *owned;
    const auto timer =
        platform::CreatePhasedTimer(std::move(owned), platform::GetTickCount, ticks.WallClock());
    int expiries = 0;
    timer->OnTimer = [&] { ++expiries; };

    EXPECT_FALSE(timer->Start(0));
    ASSERT_TRUE(timer->Start(500));
    ticks.Advance(530); // 30 late, past the signed wrap
    alarm.OnAlarm();
    ticks.Advance(470);
    alarm.OnAlarm();
    EXPECT_THAT(delays, ElementsAre(500u, 470u, 500u));
    EXPECT_EQ(expiries, 2);

    fail = true;
    EXPECT_FALSE(timer->Start(500));
    alarm.OnAlarm(); // a stray wake-up of a timer that did not start
    EXPECT_EQ(expiries, 2);
}

// The real event loop: the handler of the first expiry runs a modal loop until two more have
// come; afterwards exactly one timer of the loop is left for the next expiry, and none once
// the timer stops.
TEST(EventLoopAlarm, AModalLoopInTheHandlerGetsTheNextExpiriesAndLeavesOneTimer) {
    auto owned = platform::CreateEventLoopAlarm();
    QObject* const object = dynamic_cast<QObject*>(owned.get());
    ASSERT_NE(object, nullptr);
    const auto timer =
        platform::CreatePhasedTimer(std::move(owned), platform::GetTickCount, platform::RealTime);
    const auto timersLeft = [object] {
        return QAbstractEventDispatcher::instance()->registeredTimers(object).size();
    };
    QEventLoop outer;
    QEventLoop modal;
    int expiries = 0;
    qsizetype leftAfterTheModalLoop = -1;
    timer->OnTimer = [&] {
        ++expiries;
        if (expiries == 1) {
            modal.exec();
            leftAfterTheModalLoop = timersLeft();
        } else if (expiries == 3) {
            modal.quit();
        } else if (expiries == 6) {
            outer.quit();
        }
    };
    QTimer::singleShot(30000, &outer, &QEventLoop::quit);
    QTimer::singleShot(30000, &modal, &QEventLoop::quit);
    ASSERT_TRUE(timer->Start(60));

    outer.exec();

    EXPECT_EQ(expiries, 6);
    EXPECT_EQ(leftAfterTheModalLoop, 1);
    EXPECT_EQ(timersLeft(), 1);
    timer->Stop();
    EXPECT_EQ(timersLeft(), 0);
}

} // namespace
