/*
 * Checks a pool that drives many interval triggers from one window timer: which period it picks,
 * when a trigger counts as due, and what happens when callbacks change the pool, throw or let
 * another expiry in. The fixture puts a fake tick count and a fake window timer under the pool, so
 * a test can add triggers, move the ticks by hand, fire one expiry and compare what the callbacks
 * recorded. The parameterised suites build on the same fixture. Two tests at the end of the
 * re-entry group run an event loop instead, one faked and one real, for effects that show only
 * over several expiries.
 */
#include "platform/core/ErrorBox.h"
#include "tests/support/FakeWindowTimer.h"
#include "timer/VpTimerPool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using fakes::Started;
using fakes::Stopped;
using fakes::TimerCall;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// One firing as a callback or the pool notification saw it.
struct Fired {
    std::int32_t handle = 0;
    std::uint32_t interval = 0;
    // The trigger's running total including this firing, not the gap since the last one; the two
    // agree only on a first firing from zero. Some tests build a Fired by hand and put zeros or a
    // nesting depth here.
    std::int32_t elapsedTime = 0;
    bool operator==(const Fired&) const = default;
};

class TimerPoolTest : public ::testing::Test {
protected:
    // The title becomes the caption of the error box, which the throwing tests compare.
    void SetUp() override { platform::SetApplicationTitle("Velmora v1.0"); }

    // A callback that records its firings in `fired`.
    TTriggerCallback Recorder() {
        // The callback holds the fixture's address and writes into its vector, so it may only run
        // while the fixture lives.
        return [this](TVpTimerPool* sender, std::int32_t handle, std::uint32_t interval,
                      std::int32_t elapsedTime) {
            EXPECT_EQ(sender, &pool);
            fired.push_back({handle, interval, elapsedTime});
        };
    }

    std::vector<std::int32_t> FiredHandles() const {
        std::vector<std::int32_t> handles;
        for (const auto& f : fired)
            handles.push_back(f.handle);
        return handles;
    }
    std::vector<std::int32_t> Handles() const {
        std::vector<std::int32_t> handles;
        for (const auto& t : pool.Triggers())
            handles.push_back(t->Handle);
        return handles;
    }
    std::vector<std::uint32_t> Intervals() const {
        std::vector<std::uint32_t> intervals;
        for (const auto& t : pool.Triggers())
            intervals.push_back(t->Interval);
        return intervals;
    }
    // Looks a trigger up by handle, because its index changes as the list is sorted. An unknown
    // handle throws, which ends the test as a failure instead of returning a bad reference. The
    // reference is good only until that trigger is removed.
    TimerTrigger& Trigger(std::int32_t handle) {
        for (const auto& t : pool.Triggers())
            if (t->Handle == handle)
                return *t;
        throw std::out_of_range("no trigger " + std::to_string(handle));
    }

    // The order matters: the fakes put themselves into the services, and the pool comes after them
    // so that it finds the fakes in place. Members are destroyed in reverse, so the pool goes
    // while its timer and tick count still exist.
    TestServices services;
    fakes::FakeTickCount ticks{services, 100000};
    fakes::FakeWindowTimers timers{services};
    TVpTimerPool pool{nullptr};
    std::vector<Fired> fired;
};

TEST_F(TimerPoolTest, NewPoolIsIdleAndTheFirstTriggerStartsTheTimer) {
    EXPECT_EQ(pool.Period(), 0u);
    EXPECT_EQ(pool.EnabledCount(), 0);
    EXPECT_FALSE(timers.Timer().running);
    EXPECT_THAT(timers.Timer().calls, IsEmpty());

    EXPECT_EQ(pool.AddTrigger(500, Recorder()), 0);

    EXPECT_EQ(pool.Period(), 500u);
    EXPECT_EQ(pool.EnabledCount(), 1);
    // An add stops the timer before it starts it, even if it was not running, so the first trigger
    // already gives two calls.
    EXPECT_THAT(timers.Timer().calls, ElementsAre(Stopped(), Started(500)));
    ASSERT_EQ(pool.Triggers().size(), 1u);
    const TimerTrigger& t = *pool.Triggers()[0];
    EXPECT_EQ(t.Interval, 500u);
    // Being added counts as the starting point: a trigger is first due one interval after the add,
    // not at once.
    EXPECT_EQ(t.LastFired, 100000);
    EXPECT_EQ(t.ElapsedTime, 0);
    EXPECT_TRUE(t.Enabled);
    EXPECT_TRUE(t.Repeating);
}

// One add in a period case; the ticks move first, which ages the triggers added by earlier steps.
struct AddStep {
    std::int32_t advanceBefore = 0;
    std::uint32_t interval = 0;
    bool disable = false; // disabled right after it is added
};

struct PeriodCase {
    const char* name;
    std::vector<AddStep> steps;
    std::uint32_t period;
};
// GoogleTest finds this by argument type and prints the case name in a failure, in place of the
// raw bytes of the struct.
void PrintTo(const PeriodCase& c, std::ostream* os) {
    *os << c.name;
}

class PeriodTest : public TimerPoolTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodTest, PeriodAfterTheLastAdd) {
    for (const AddStep& step : GetParam().steps) {
        ticks.Advance(step.advanceBefore);
        const std::int32_t handle = pool.AddTrigger(step.interval, nullptr);
        // Written straight into the record, so the add of the next step is what takes the flag
        // into account for the period.
        if (step.disable)
            Trigger(handle).Enabled = false;
    }
    EXPECT_EQ(pool.Period(), GetParam().period);
    // Each add may restart the timer, so only the last call has to carry the final period.
    EXPECT_EQ(timers.Timer().calls.back(), Started(GetParam().period));
}

// The rows turn on the time left until each trigger is due as well as on the intervals. In
// TimeUntilDue, 600 less 480 leaves 120. In AlmostDueGivesTheFloor, 500 less 460 leaves 40, which
// is under the floor and becomes 55.
INSTANTIATE_TEST_SUITE_P(
    TimerPool, PeriodTest,
    ::testing::Values(
        PeriodCase{"Single500", {{0, 500}}, 500},
        PeriodCase{"Then300ReducesTo100", {{0, 500}, {0, 300}}, 100},
        PeriodCase{"Then450ReducesBelowTheFloor", {{0, 500}, {0, 450}}, 55},
        PeriodCase{"ShortIntervalRaisedTo55", {{0, 10}}, 55},
        PeriodCase{"CommonMultiples", {{0, 1000}, {0, 3000}}, 1000},
        // The first trigger is due in 120 ms, which divides both intervals.
        PeriodCase{"TimeUntilDue", {{0, 600}, {480, 600}}, 120},
        PeriodCase{"AlmostDueGivesTheFloor", {{0, 500}, {460, 1000}}, 55},
        // A LastFired ahead of now counts as long overdue.
        PeriodCase{"LastFiredAheadOfNow", {{0, 500}, {-100, 1000}}, 55},
        // A disabled trigger is never due, but its interval takes part in the reduction.
        PeriodCase{"DisabledTriggerIsNotDue", {{0, 500, true}, {460, 1000}}, 500},
        PeriodCase{"DisabledTriggerStillReduces", {{0, 300, true}, {0, 500}, {0, 1000}}, 100},
        // The new trigger is reduced over in the list's order before it is sorted in:
        // 150 (300 is due in 150), then 1000 leaves 50. Sorted first, 500 would leave 100.
        PeriodCase{"ReducedBeforeSorting", {{0, 300}, {0, 1000}, {150, 500}}, 55}),
    [](const auto& row) { return std::string(row.param.name); });

// The floor applies to the trigger itself and not just to the timer period, so callbacks are told
// 55 as their interval too.
TEST_F(TimerPoolTest, IntervalBelowTheFloorIsStoredAs55) {
    pool.AddTrigger(10, nullptr);
    EXPECT_EQ(pool.Triggers()[0]->Interval, 55u);
}

struct DueCase {
    std::int32_t gap;
    bool fires;
};
void PrintTo(const DueCase& c, std::ostream* os) {
    *os << "gap " << c.gap;
}

class EarlyFiringTest : public TimerPoolTest, public ::testing::WithParamInterface<DueCase> {};

// A 500 ms trigger is due from an age of 500 - 27 = 473 ms on; at 472 it waits for the next
// expiry. Both sides of that edge are among the rows.
TEST_P(EarlyFiringTest, FiresUpTo27MsEarly) {
    pool.AddTrigger(500, Recorder());
    timers.ClearCalls();
    ticks.Advance(GetParam().gap);

    ASSERT_TRUE(timers.Fire());

    const std::int32_t lastFired = pool.Triggers()[0]->LastFired;
    if (GetParam().fires) {
        // A long gap gives one firing, not one for each interval missed: after 2000 ms there is a
        // single entry with 2000 as its elapsed time.
        EXPECT_THAT(fired, ElementsAre(Fired{0, 500, GetParam().gap}));
        // The next interval counts from the actual firing, not from the moment it was due; after a
        // gap of 480 the trigger starts again from 100480.
        EXPECT_EQ(lastFired, ticks.Now());
    } else {
        EXPECT_THAT(fired, IsEmpty());
        EXPECT_EQ(lastFired, 100000);
    }
    // A pass never restarts the timer.
    EXPECT_THAT(timers.Timer().calls, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(TimerPool, EarlyFiringTest,
                         ::testing::Values(DueCase{470, false}, DueCase{472, false},
                                           DueCase{473, true}, DueCase{480, true},
                                           DueCase{500, true}, DueCase{2000, true}));

// The tick count is a signed 32-bit number that passes from its largest value to its smallest
// while the trigger waits.
TEST_F(TimerPoolTest, ElapsedAcrossTheSignedWrapIs509) {
    ticks.Set(2147483640);
    pool.AddTrigger(500, Recorder());
    ticks.Set(-2147483146);

    ASSERT_TRUE(timers.Fire());

    // The sum is 7 ms from 2147483640 up to the largest value and 502 ms from the smallest value
    // up to -2147483146, without the step between the two.
    EXPECT_THAT(fired, ElementsAre(Fired{0, 500, 509}));
    EXPECT_EQ(pool.Triggers()[0]->LastFired, -2147483146);
}

// Read as unsigned, the count wraps when it passes zero; read as signed, it simply rises from -200
// to 310, which is 510.
TEST_F(TimerPoolTest, ElapsedAcrossTheUnsignedWrapIsPlainDifference) {
    ticks.Set(-200);
    pool.AddTrigger(500, Recorder());
    ticks.Set(310);

    ASSERT_TRUE(timers.Fire());

    EXPECT_THAT(fired, ElementsAre(Fired{0, 500, 510}));
}

TEST_F(TimerPoolTest, HandlesAreOneMoreThanTheLargest) {
    EXPECT_EQ(pool.AddTrigger(500, nullptr), 0);
    EXPECT_EQ(pool.AddTrigger(500, nullptr), 1);
    EXPECT_EQ(pool.AddTrigger(500, nullptr), 2);
    pool.RemoveTrigger(2);
    // Handle 2 comes back because 1 is now the largest in the list, so a handle kept after its
    // removal can later name another trigger.
    EXPECT_EQ(pool.AddTrigger(500, nullptr), 2);
    pool.RemoveTrigger(0);
    // The gap at 0 is not filled, since the largest handle is still 2.
    EXPECT_EQ(pool.AddTrigger(500, nullptr), 3);
    EXPECT_THAT(Handles(), ElementsAre(1, 2, 3));
}

TEST_F(TimerPoolTest, AddKeepsTheListOrderedByInterval) {
    pool.AddTrigger(1000, nullptr);
    pool.AddTrigger(300, nullptr);
    pool.AddTrigger(500, nullptr);
    EXPECT_THAT(Intervals(), ElementsAre(300, 500, 1000));
}

TEST_F(TimerPoolTest, SortIsStableAndUnsigned) {
    pool.AddTrigger(500, nullptr);         // 0
    pool.AddTrigger(300, nullptr);         // 1
    pool.AddTrigger(3000000000u, nullptr); // 2: negative if compared as signed
    pool.AddTrigger(500, nullptr);         // 3
    pool.AddTrigger(300, nullptr);         // 4
    // Equal intervals stay in the order they were added: 1 before 4 at 300 ms, then 0 before 3 at
    // 500 ms. The unsigned comparison puts 3000000000 last.
    EXPECT_THAT(Handles(), ElementsAre(1, 4, 0, 3, 2));
}

TEST_F(TimerPoolTest, RemoveKeepsOrderAndStopsTheTimerWithTheLastTrigger) {
    pool.AddTrigger(300, nullptr);
    pool.AddTrigger(500, nullptr);
    pool.AddTrigger(1000, nullptr);
    timers.ClearCalls();

    pool.RemoveTrigger(1);
    EXPECT_THAT(Intervals(), ElementsAre(300, 1000));
    EXPECT_EQ(pool.EnabledCount(), 2);
    EXPECT_EQ(pool.Period(), 100u);
    // A removal restarts the timer in the same way as an add, for the period of the triggers that
    // are left.
    EXPECT_THAT(timers.Timer().calls, ElementsAre(Stopped(), Started(100)));

    pool.RemoveTrigger(0);
    pool.RemoveTrigger(2);
    EXPECT_THAT(pool.Triggers(), IsEmpty());
    EXPECT_EQ(pool.Period(), 0u);
    EXPECT_EQ(pool.EnabledCount(), 0);
    EXPECT_FALSE(timers.Timer().running);
    // With the list empty the period is 0, and no start may follow the last stop.
    EXPECT_EQ(timers.Timer().calls.back(), Stopped());
}

TEST_F(TimerPoolTest, RemovingAnUnknownHandleChangesNothing) {
    pool.AddTrigger(500, nullptr);
    timers.ClearCalls();

    pool.RemoveTrigger(7);
    pool.RemoveTrigger(-1);

    EXPECT_EQ(pool.Triggers().size(), 1u);
    EXPECT_EQ(pool.Period(), 500u);
    // An unknown handle must not restart the timer either, as a restart would put off the next
    // expiry for the triggers that are there.
    EXPECT_THAT(timers.Timer().calls, IsEmpty());
    EXPECT_TRUE(timers.Timer().running);
}

TEST_F(TimerPoolTest, ElapsedTimeSumsTheFirings) {
    pool.AddTrigger(500, Recorder());
    // The 490 ms gap still fires, being within the 27 ms allowance, and adds its true length: 500
    // + 510 + 490 = 1500.
    for (const std::int32_t gap : {500, 510, 490}) {
        ticks.Advance(gap);
        ASSERT_TRUE(timers.Fire());
    }
    EXPECT_THAT(fired, ElementsAre(Fired{0, 500, 500}, Fired{0, 500, 1010}, Fired{0, 500, 1500}));
}

struct SaturationCase {
    std::int32_t before;
    std::int32_t after;
};
void PrintTo(const SaturationCase& c, std::ostream* os) {
    *os << "from " << c.before;
}

class SaturationTest : public TimerPoolTest,
                       public ::testing::WithParamInterface<SaturationCase> {};

TEST_P(SaturationTest, ElapsedTimeStopsAtInt32Max) {
    pool.AddTrigger(500, Recorder());
    // Set directly, since reaching this total by firings would take more than 24 days of ticks.
    pool.Triggers()[0]->ElapsedTime = GetParam().before;
    ticks.Advance(500);

    ASSERT_TRUE(timers.Fire());

    EXPECT_EQ(pool.Triggers()[0]->ElapsedTime, GetParam().after);
    EXPECT_THAT(fired, ElementsAre(Fired{0, 500, GetParam().after}));
}

// Adding 500 to int32Max - 501 still fits. From int32Max - 500 it lands exactly on the limit, and
// from int32Max - 499 it would pass it by one, so the total stays at the limit.
INSTANTIATE_TEST_SUITE_P(TimerPool, SaturationTest,
                         ::testing::Values(SaturationCase{int32Max - 501, int32Max - 1},
                                           SaturationCase{int32Max - 500, int32Max},
                                           SaturationCase{int32Max - 499, int32Max},
                                           SaturationCase{int32Max, int32Max}));

// A millisecond that passes while a trigger is added is no time since it fired: a lone
// trigger's period stays its interval, and does not shrink towards a divisor of it.
TEST_F(TimerPoolTest, ATriggerJustAddedGetsItsWholeInterval) {
    // Replaces the fixture's fake with a count that moves on by one at each read. Two separate
    // reads within an add would make the trigger 1 ms old already, with 499 of its 500 ms left.
    // The 56 ms row lies just above the floor, where a lost millisecond still shows as 55.
    services.SetTickCount([now = std::int32_t{100000}]() mutable { return now++; });
    for (const std::uint32_t interval : {500u, 1000u, 300u, 56u}) {
        SCOPED_TRACE(interval);
        const std::int32_t handle = pool.AddTrigger(interval, nullptr);
        EXPECT_EQ(pool.Period(), interval);
        EXPECT_EQ(timers.Timer().calls.back(), Started(interval));
        pool.RemoveTrigger(handle);
    }
}

// Trigger 0 moves the ticks on inside its callback, before the pass gets to trigger 1. Trigger 1
// was added at 100010 and the pass begins at 100483, so its age is 473, just enough to fire. A
// second read after the callback would give 573.
TEST_F(TimerPoolTest, OnePassReadsTheTickCountOnce) {
    pool.AddTrigger(500, [this](TVpTimerPool*, std::int32_t, std::uint32_t, std::int32_t) {
        ticks.Advance(100);
    });
    ticks.Advance(10);
    pool.AddTrigger(500, Recorder());
    ticks.Advance(473);

    ASSERT_TRUE(timers.Fire());

    EXPECT_THAT(fired, ElementsAre(Fired{1, 500, 473}));
    // The start of the pass is stored, not the later 100583 that the callback left behind.
    EXPECT_EQ(Trigger(1).LastFired, 100483);
}

TEST_F(TimerPoolTest, NotificationFollowsEachCallbackWithTheSameArguments) {
    std::vector<std::string> order;
    pool.PoolNotification = [&](TVpTimerPool* sender, std::int32_t handle, std::uint32_t interval,
                                std::int32_t elapsedTime) {
        EXPECT_EQ(sender, &pool);
        order.push_back("note " + std::to_string(handle) + " " + std::to_string(interval) + " " +
                        std::to_string(elapsedTime));
    };
    auto callback = [&](TVpTimerPool*, std::int32_t handle, std::uint32_t, std::int32_t) {
        order.push_back("callback " + std::to_string(handle));
    };
    pool.AddTrigger(300, callback);
    pool.AddTrigger(400, nullptr); // a trigger without a callback still notifies
    ticks.Advance(400);

    ASSERT_TRUE(timers.Fire());

    // The notification comes after its own trigger's callback and before the next trigger is
    // handled, not in a batch at the end of the pass.
    EXPECT_THAT(order, ElementsAre("callback 0", "note 0 300 400", "note 1 400 400"));
}

TEST_F(TimerPoolTest, DisabledTriggerIsNeitherFiredNorCounted) {
    pool.AddTrigger(300, Recorder());
    pool.AddTrigger(500, Recorder());
    pool.Triggers()[0]->Enabled = false;
    pool.AddTrigger(1000, Recorder());
    EXPECT_EQ(pool.EnabledCount(), 2);
    ticks.Advance(1000);

    ASSERT_TRUE(timers.Fire());

    // At 1000 ms all three intervals have run out, so the flag alone keeps trigger 0 from firing.
    EXPECT_THAT(FiredHandles(), ElementsAre(1, 2));
}

TEST_F(TimerPoolTest, NonRepeatingTriggerIsRemovedAfterItsFiring) {
    pool.AddTrigger(100, Recorder());
    pool.AddTrigger(200, Recorder());
    pool.AddTrigger(300, Recorder());
    // AddTrigger makes repeating triggers; a one-shot is made by clearing the flag on the record
    // afterwards.
    Trigger(1).Repeating = false;
    ticks.Advance(500);

    ASSERT_TRUE(timers.Fire());

    // Trigger 2 still fires in the same pass, although the removal of 1 moves it up in the list.
    EXPECT_THAT(FiredHandles(), ElementsAre(0, 1, 2));
    EXPECT_THAT(Handles(), ElementsAre(0, 2));
    // The removal recomputed the period while the 300 ms trigger was still overdue.
    EXPECT_EQ(pool.Period(), 55u);
    EXPECT_EQ(timers.Timer().calls.back(), Started(55));
}

// The list, the count and the period are updated before the timer is started, and a failed start
// does not roll them back. The pool therefore holds both triggers but runs no timer until a later
// add or removal manages to start one.
TEST_F(TimerPoolTest, SetTimerFailureLeavesTheNewStateWithoutATimer) {
    pool.AddTrigger(1000, nullptr);
    timers.FailStart(true);

    try {
        // The exception also keeps the caller from getting the handle, yet the trigger is in the
        // list as handle 1, which the removal below uses.
        pool.AddTrigger(300, nullptr);
        FAIL() << "AddTrigger returned although no timer could be started";
    } catch (const ENoTimersAvailable& error) {
        EXPECT_STREQ(error.what(), "No Window's timers are available.");
    }
    EXPECT_THAT(Intervals(), ElementsAre(300, 1000));
    EXPECT_EQ(pool.EnabledCount(), 2);
    EXPECT_EQ(pool.Period(), 100u);
    EXPECT_FALSE(timers.Timer().running);

    // Removal has to start the timer again for what is left, so it can throw for the same reason,
    // with the trigger already gone.
    EXPECT_THROW(pool.RemoveTrigger(1), EVpException);
    EXPECT_THAT(Intervals(), ElementsAre(1000));
    EXPECT_EQ(pool.Period(), 1000u);
    EXPECT_FALSE(timers.Timer().running);

    timers.FailStart(false);
    // A later successful add picks up the older 1000 ms trigger as well; 500 divides both
    // intervals.
    EXPECT_EQ(pool.AddTrigger(500, nullptr), 1);
    EXPECT_TRUE(timers.Timer().running);
    EXPECT_EQ(timers.Timer().period, 500u);
}

// What a callback does to the pool on its first firing.
using PoolAction = std::function<void(TVpTimerPool&)>;

struct ReentryCase {
    const char* name;
    std::int32_t actor; // the trigger whose callback acts
    bool actorRepeats;
    PoolAction action;
    // Handles in the order their callbacks ran.
    std::vector<std::int32_t> fired;
    // Handles in list order afterwards, which is by interval and not by number: a new 55 ms
    // trigger with handle 3 comes first.
    std::vector<std::int32_t> remaining;
};
void PrintTo(const ReentryCase& c, std::ostream* os) {
    *os << c.name;
}

class ReentryTest : public TimerPoolTest, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(ReentryTest, CallbackChangesTheListDuringAPass) {
    const ReentryCase& c = GetParam();
    bool acted = false;
    // Three due triggers, in list order 0, 1, 2.
    for (const std::uint32_t interval : {100u, 200u, 300u}) {
        pool.AddTrigger(interval, [&, this](TVpTimerPool* sender, std::int32_t handle,
                                            std::uint32_t, std::int32_t) {
            // Recorded before the action runs, so a trigger that removes itself still appears.
            // Only the handle is compared here, hence the zeros.
            fired.push_back({handle, 0, 0});
            // The guard limits the action to one run, even if the actor were fired again.
            if (handle == c.actor && !acted) {
                acted = true;
                c.action(*sender);
            }
        });
    }
    Trigger(c.actor).Repeating = c.actorRepeats;
    ticks.Advance(500);

    ASSERT_TRUE(timers.Fire());

    EXPECT_TRUE(acted);
    // An exception in the pass would end it and appear as an error box, so an empty list shows
    // that the action upset nothing.
    EXPECT_THAT(services.Texts, IsEmpty());
    EXPECT_THAT(FiredHandles(), ElementsAreArray(c.fired));
    EXPECT_THAT(Handles(), ElementsAreArray(c.remaining));
}

void Remove(TVpTimerPool& pool, std::int32_t handle) {
    pool.RemoveTrigger(handle);
}

// Two rules run through the rows: a trigger removed before its turn does not fire, and a removal
// or an insertion makes no other trigger fire twice or be passed over. Removing 0 while 1 fires
// moves 2 forward, and adding at 55 ms moves everything back; a walk by bare index would go wrong
// in both.
INSTANTIATE_TEST_SUITE_P(
    TimerPool, ReentryTest,
    ::testing::Values(
        ReentryCase{"RemovesItself", 1, true, [](auto& p) { Remove(p, 1); }, {0, 1, 2}, {0, 2}},
        ReentryCase{"LastRemovesItself", 2, true, [](auto& p) { Remove(p, 2); }, {0, 1, 2}, {0, 1}},
        ReentryCase{"RemovesALaterOne", 0, true, [](auto& p) { Remove(p, 1); }, {0, 2}, {0, 2}},
        ReentryCase{"RemovesAllLaterOnes",
                    0,
                    true,
                    [](auto& p) {
                        // Both are due in this pass, but neither has had its turn, so only 0
                        // fires.
                        Remove(p, 1);
                        Remove(p, 2);
                    },
                    {0},
                    {0}},
        ReentryCase{
            "RemovesAnEarlierOne", 1, true, [](auto& p) { Remove(p, 0); }, {0, 1, 2}, {1, 2}},
        ReentryCase{"RemovesItselfAndTheRest",
                    1,
                    true,
                    [](auto& p) {
                        Remove(p, 1);
                        Remove(p, 2);
                    },
                    {0, 1},
                    {0}},
        ReentryCase{"RemovesEveryTrigger",
                    0,
                    true,
                    [](auto& p) {
                        // The running trigger goes first, so the callback carries on after its own
                        // record has left the list, and the pass has to end on an empty one.
                        Remove(p, 0);
                        Remove(p, 1);
                        Remove(p, 2);
                    },
                    {0},
                    {}},
        // A trigger added during a pass is not due yet, wherever it is sorted in.
        ReentryCase{"AddsAheadOfItself",
                    1,
                    true,
                    [](auto& p) { p.AddTrigger(55, nullptr); },
                    {0, 1, 2},
                    {3, 0, 1, 2}},
        ReentryCase{"AddsBehindItself",
                    1,
                    true,
                    [](auto& p) { p.AddTrigger(1000, nullptr); },
                    {0, 1, 2},
                    {0, 1, 2, 3}},
        ReentryCase{
            "OneShotRemovesItself", 1, false, [](auto& p) { Remove(p, 1); }, {0, 1, 2}, {0, 2}},
        ReentryCase{
            "OneShotRemovesTheNextOne", 1, false, [](auto& p) { Remove(p, 2); }, {0, 1}, {0}},
        // The follow-up record may be allocated where the removed one was; it must not be
        // taken for the firing one-shot and removed in its place.
        ReentryCase{"OneShotReplacesItselfWithAnotherOneShot",
                    1,
                    false,
                    [](auto& p) {
                        // The remaining list is 0, 3, 2, because 250 ms sorts between 100 and 300.
                        // The new one-shot has not fired yet, so the end of this firing must leave
                        // it alone.
                        Remove(p, 1);
                        const std::int32_t next = p.AddTrigger(250, nullptr);
                        // The fixture's lookup is out of reach in this captureless lambda, so the
                        // record is searched for here.
                        for (const auto& record : p.Triggers())
                            if (record->Handle == next)
                                record->Repeating = false;
                    },
                    {0, 1, 2},
                    {0, 3, 2}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TimerPoolTest, NestedPassFromACallbackFiresTheOthersOnce) {
    // A callback that runs a modal loop lets the next expiry in before it returns.
    bool nested = false;
    pool.AddTrigger(100,
                    [&, this](TVpTimerPool*, std::int32_t handle, std::uint32_t, std::int32_t) {
                        fired.push_back({handle, 0, 0});
                        if (!nested) {
                            nested = true;
                            // Trigger 0 is only 5 ms old for the nested pass and so does not fire
                            // again, which needs its LastFired to be set before its callback is
                            // called.
                            ticks.Advance(5);
                            timers.Fire();
                            pool.RemoveTrigger(handle);
                        }
                    });
    pool.AddTrigger(200, Recorder());
    pool.AddTrigger(300, Recorder());
    ticks.Advance(500);

    ASSERT_TRUE(timers.Fire());

    // The nested pass fired 1 and 2 at 100505, while the outer pass began at 100500. When the
    // outer one resumes, their LastFired lies ahead of its own time, and that must not count as
    // overdue and fire them again.
    EXPECT_THAT(FiredHandles(), ElementsAre(0, 1, 2));
    EXPECT_THAT(Handles(), ElementsAre(1, 2));
}

TEST_F(TimerPoolTest, NestedPassMayRemoveTheTriggerThatTheOuterPassIsRunning) {
    // The outer firing runs a modal loop; in it the same trigger fires again and removes
    // itself. The outer callback goes on with its own state, and a record made afterwards,
    // which may take the removed one's memory, is not taken for it.
    int depth = 0;
    std::int32_t follower = -1;
    pool.AddTrigger(500,
                    [&, this](TVpTimerPool*, std::int32_t handle, std::uint32_t, std::int32_t) {
                        ++depth;
                        if (depth == 1) {
                            // A full interval, so that the trigger whose callback is still running
                            // is due once more.
                            ticks.Advance(500);
                            ASSERT_TRUE(timers.Fire());
                            fired.push_back({handle, 0, depth});
                            // The list is empty at this point, so the follower may carry the
                            // removed trigger's handle as well as its memory; the outer pass can
                            // rely on neither to recognise its own trigger.
                            follower = pool.AddTrigger(500, nullptr);
                            Trigger(follower).Repeating = false;
                        } else {
                            fired.push_back({handle, 0, depth});
                            pool.RemoveTrigger(handle);
                        }
                        --depth;
                    });
    ticks.Advance(500);

    ASSERT_TRUE(timers.Fire());

    // The inner firing is recorded first, as the outer one records only after the nested pass
    // returns. The last number is the depth.
    EXPECT_THAT(fired, ElementsAre(Fired{0, 0, 2}, Fired{0, 0, 1}));
    EXPECT_THAT(Handles(), ElementsAre(follower));
    EXPECT_THAT(services.Texts, IsEmpty());
}

// The clock's trigger on the program's own window timer, under a test's event loop: the expiry
// due at 500 ms comes 200 ms late and its callback runs a modal loop for a second. The loop
// receives the expiries at 1000 and 1500 ms, in the phase of the timer's start, and the trigger
// fires at 1500 (800 ms after its late firing), 2000 and 2500 ms.
TEST(TimerPoolPhaseTest, ALateExpiryWhoseCallbackRunsAModalLoopMovesNoLaterOne) {
    TestServices services;
    fakes::FakeTickCount ticks{services, 0};
    fakes::FakeEventLoop loop{services, ticks};
    // Only the expiry due at 500 is late; the rest come on time, so any later shift would come
    // from the pool or the timer.
    loop.Lateness = [](std::int32_t due) { return due == 500 ? 200 : 0; };
    TVpTimerPool pool{nullptr};
    // The tick count at each firing, with the trigger's elapsed time.
    std::vector<std::pair<std::int32_t, std::int32_t>> firings;
    pool.AddTrigger(500, [&](TVpTimerPool*, std::int32_t, std::uint32_t, std::int32_t elapsed) {
        firings.emplace_back(ticks.Now(), elapsed);
        // Just the first firing runs the inner loop, which lasts from 700 to 1700 and takes in the
        // expiries at 1000 and 1500.
        if (firings.size() == 1)
            loop.RunUntil(ticks.Now() + 1000);
    });

    loop.RunUntil(2600);

    // The expiry at 1000 is delivered but fires nothing: the trigger is then 300 ms old and needs
    // 473. At 1500 it is 800 ms old, and its total becomes 700 + 800 = 1500.
    EXPECT_THAT(loop.Delivered, ElementsAre(700, 1000, 1500, 2000, 2500));
    EXPECT_THAT(firings,
                ElementsAre(Pair(700, 700), Pair(1500, 1500), Pair(2000, 2000), Pair(2500, 2500)));
}

TEST(TimerPoolEventLoopTest, ACallbackInAModalLoopSeesTheOtherTriggerFire) {
    // The real timer and tick count: a callback that runs a modal loop for 1.6 s, as the
    // error box does, while a second 500 ms trigger should go on firing.
    QEventLoop outer;
    TVpTimerPool pool{nullptr};
    int others = 0;
    // Starts below any real count, so the final check fails if the inner loop never finished.
    int othersDuringTheLoop = -1;
    bool looped = false;
    pool.AddTrigger(500, [&](TVpTimerPool*, std::int32_t, std::uint32_t, std::int32_t) {
        // The first trigger goes on firing as well, also inside its own inner loop; without this
        // return it would open one loop within another.
        if (looped)
            return;
        looped = true;
        const int before = others;
        QEventLoop modal;
        QTimer::singleShot(1600, &modal, &QEventLoop::quit);
        modal.exec();
        othersDuringTheLoop = others - before;
        outer.quit();
    });
    pool.AddTrigger(500,
                    [&](TVpTimerPool*, std::int32_t, std::uint32_t, std::int32_t) { ++others; });
    // Ends the outer loop after 30 seconds if no trigger fires, so the test fails on the check
    // below instead of hanging.
    QTimer::singleShot(30000, &outer, &QEventLoop::quit);

    outer.exec();

    ASSERT_TRUE(looped);
    // In 1600 ms a 500 ms trigger can fire three times; asking for two leaves room for a slow
    // machine.
    EXPECT_GE(othersDuringTheLoop, 2);
}

struct ThrowCase {
    const char* name;
    bool fromNotification;
};
void PrintTo(const ThrowCase& c, std::ostream* os) {
    *os << c.name;
}

class ThrowingCallbackTest : public TimerPoolTest,
                             public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrowingCallbackTest, EndsThePassIsShownAndTheTimerRuns) {
    // Throws for handle 0 only, so when it serves as the notification it lets the firing of
    // trigger 1 through.
    auto thrower = [this](TVpTimerPool*, std::int32_t handle, std::uint32_t, std::int32_t) {
        if (handle == 0)
            throw EVpException("Trigger failed");
    };
    if (GetParam().fromNotification) {
        pool.PoolNotification = thrower;
        pool.AddTrigger(300, nullptr);
    } else {
        pool.AddTrigger(300, thrower);
    }
    pool.AddTrigger(500, Recorder());
    timers.ClearCalls();
    ticks.Advance(500);

    // The expiry counts as handled although the callback threw: the exception becomes an error box
    // and does not reach the caller.
    ASSERT_TRUE(timers.Fire());

    ASSERT_EQ(services.Texts.size(), 1u);
    EXPECT_EQ(services.Captions[0], "Velmora v1.0");
    // The box shows the exception's message with a full stop added.
    EXPECT_EQ(services.Texts[0], "Trigger failed.");
    EXPECT_THAT(fired, IsEmpty());
    // Both values are updated before the callback and the notification run, so a throw does not
    // undo the firing, and a trigger that keeps failing waits a whole interval between its boxes.
    EXPECT_EQ(Trigger(0).LastFired, ticks.Now());
    EXPECT_EQ(Trigger(0).ElapsedTime, 500);
    EXPECT_TRUE(timers.Timer().running);
    EXPECT_THAT(timers.Timer().calls, IsEmpty());

    // The next expiry reaches the trigger the failed pass left out.
    ticks.Advance(55);
    ASSERT_TRUE(timers.Fire());
    // Trigger 0 is only 55 ms old and stays quiet, while trigger 1 kept its age and fires with 500
    // + 55 ms.
    EXPECT_THAT(fired, ElementsAre(Fired{1, 500, 555}));
    EXPECT_EQ(services.Texts.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(TimerPool, ThrowingCallbackTest,
                         ::testing::Values(ThrowCase{"Callback", false},
                                           ThrowCase{"Notification", true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TimerPoolTest, DestroyingTheOwnerStopsTheTimerAndFreesTheTriggers) {
    auto captured = std::make_shared<int>(0);
    auto* owner = new QObject;
    auto* owned = new TVpTimerPool(owner);
    // Each stored callback keeps a copy of the shared pointer, so the use count tells whether the
    // triggers have been freed.
    owned->AddTrigger(500, [captured](TVpTimerPool*, std::int32_t, std::uint32_t, std::int32_t) {});
    owned->AddTrigger(300, [captured](TVpTimerPool*, std::int32_t, std::uint32_t, std::int32_t) {});
    // Read again after the pool is gone, so the fake has to keep the record longer than the timer
    // it describes.
    const fakes::TimerRecord& timer = timers.Timer();
    ASSERT_TRUE(timer.running);
    // One for the local variable and one for each of the two callbacks.
    ASSERT_EQ(captured.use_count(), 3);

    // The pool is never deleted by name: as a child of the QObject it is destroyed along with its
    // owner.
    delete owner;

    EXPECT_EQ(timer.calls.back(), Stopped());
    EXPECT_FALSE(timer.running);
    EXPECT_TRUE(timer.destroyed);
    EXPECT_EQ(captured.use_count(), 1);
}

} // namespace
