#pragma once

#include "platform/core/SystemClock.h"
#include "platform/core/WindowTimer.h"
#include "tests/support/TestServices.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fakes {

// One call that the code under test made on a window timer.
struct TimerCall {
    enum Kind { Start, Stop };
    Kind kind = Stop;
    std::uint32_t period = 0;
    bool operator==(const TimerCall&) const = default;
};

inline TimerCall Started(std::uint32_t period) {
    return {TimerCall::Start, period};
}
inline TimerCall Stopped() {
    return {TimerCall::Stop, 0};
}

// What a test can see of one timer the factory made; it outlives the timer itself.
struct TimerRecord {
    std::vector<TimerCall> calls;
    bool running = false;
    std::uint32_t period = 0;
    bool destroyed = false;
    platform::WindowTimer* timer = nullptr;
};

// A window timer that only records; expiries come from the test.
class FakeWindowTimer final : public platform::WindowTimer {
public:
    FakeWindowTimer(std::shared_ptr<TimerRecord> record, const bool& failStart)
        : record_(std::move(record)), failStart_(failStart) {
        record_->timer = this;
    }
    ~FakeWindowTimer() override {
        record_->running = false;
        record_->destroyed = true;
        record_->timer = nullptr;
    }

    bool Start(std::uint32_t periodMs) override {
        record_->calls.push_back(Started(periodMs));
        record_->running = !failStart_;
        record_->period = failStart_ ? 0 : periodMs;
        return !failStart_;
    }
    void Stop() override {
        record_->calls.push_back(Stopped());
        record_->running = false;
        record_->period = 0;
    }

private:
    std::shared_ptr<TimerRecord> record_;
    const bool& failStart_;
};

// Makes the test's window timers fakes for its lifetime, then puts the real ones back.
class FakeWindowTimers {
public:
    explicit FakeWindowTimers(TestServices& services) : services_(services) {
        services_.SetWindowTimers([this]() -> std::unique_ptr<platform::WindowTimer> {
            records_.push_back(std::make_shared<TimerRecord>());
            return std::make_unique<FakeWindowTimer>(records_.back(), failStart_);
        });
    }
    ~FakeWindowTimers() { services_.SetWindowTimers({}); }
    FakeWindowTimers(const FakeWindowTimers&) = delete;
    FakeWindowTimers& operator=(const FakeWindowTimers&) = delete;

    // While set, every Start fails as when the system has no timer left.
    void FailStart(bool fail) { failStart_ = fail; }

    std::size_t Created() const { return records_.size(); }
    // The latest timer made, or the one at that index in order of creation.
    const TimerRecord& Timer() const { return At(records_.size() - 1); }
    const TimerRecord& At(std::size_t index) const {
        if (index >= records_.size())
            throw std::out_of_range("no such fake timer");
        return *records_[index];
    }
    void ClearCalls() {
        for (auto& record : records_)
            record->calls.clear();
    }

    // One expiry of the latest timer; false (and nothing happens) when it is not running, as
    // a stopped timer never expires.
    bool Fire() { return FireAt(records_.size() - 1); }
    bool FireAt(std::size_t index) {
        const TimerRecord& record = At(index);
        if (!record.running || record.timer == nullptr || !record.timer->OnTimer)
            return false;
        record.timer->OnTimer();
        return true;
    }

private:
    TestServices& services_;
    std::vector<std::shared_ptr<TimerRecord>> records_;
    bool failStart_ = false;
};

// Replaces the test's tick counter for its lifetime with one the test sets by hand. Beside it
// runs a wall clock for the window timers' grid, which moves with it and sits on a point of
// the grid at the start.
class FakeTickCount {
public:
    explicit FakeTickCount(TestServices& services, std::int32_t start = 0)
        : services_(services), now_(start) {
        services_.SetTickCount([this] {
            ++reads_;
            return now_;
        });
    }
    ~FakeTickCount() { services_.SetTickCount({}); }
    FakeTickCount(const FakeTickCount&) = delete;
    FakeTickCount& operator=(const FakeTickCount&) = delete;

    void Set(std::int32_t now) {
        if (!frozen_)
            wall_ += static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                               static_cast<std::uint32_t>(now_));
        now_ = now;
    }
    // Moves on by ms, wrapping as the real counter does.
    void Advance(std::int32_t ms) {
        Set(static_cast<std::int32_t>(static_cast<std::uint32_t>(now_) +
                                      static_cast<std::uint32_t>(ms)));
    }
    std::int32_t Now() const { return now_; }
    // The wall clock in milliseconds since 1970; a step of it moves the tick count not.
    std::int64_t Wall() const { return wall_; }
    void StepWall(std::int64_t ms) { wall_ += ms; }
    // While frozen the wall clock stays put whatever the tick count does.
    void FreezeWall(bool frozen) { frozen_ = frozen; }
    std::function<std::int64_t()> WallClock() {
        return [this] { return wall_; };
    }
    // 1 January 2026, 00:00:00 UTC, on a point of the grid.
    static constexpr std::int64_t WallAtStart =
        1767225600000 + std::int64_t{platform::WallGridOffsetMs};
    int Reads() const { return reads_; }

private:
    TestServices& services_;
    std::int32_t now_ = 0;
    std::int64_t wall_ = WallAtStart;
    bool frozen_ = false;
    int reads_ = 0;
};

// The event loop of the test's window timers: the program's own phased timers, each on an alarm
// that this loop delivers at the fake tick count when it comes due, moving the count on. A
// handler may run the loop again, as a modal loop does.
class FakeEventLoop {
public:
    FakeEventLoop(TestServices& services, FakeTickCount& ticks)
        : services_(services), ticks_(ticks) {
        services_.SetWindowTimers([this] {
            alarms_.push_back(std::make_shared<Pending>());
            return platform::CreatePhasedTimer(std::make_unique<FakeAlarm>(alarms_.back()),
                                               platform::GetTickCount, ticks_.WallClock());
        });
    }
    ~FakeEventLoop() { services_.SetWindowTimers({}); }
    FakeEventLoop(const FakeEventLoop&) = delete;
    FakeEventLoop& operator=(const FakeEventLoop&) = delete;

    // How many milliseconds after its due tick count the wake-up due then comes; none unless
    // set.
    std::function<std::int32_t(std::int32_t due)> Lateness;
    // The tick counts at which wake-ups were delivered, in order.
    std::vector<std::int32_t> Delivered;

    // Delivers every wake-up that comes due up to the tick count `until` (a later one than
    // the count now), earliest first, then leaves the count at `until`.
    void RunUntil(std::int32_t until) {
        for (;;) {
            std::shared_ptr<Pending> next;
            std::int32_t at = 0;
            for (const auto& alarm : alarms_) {
                if (!alarm->due || !alarm->owner)
                    continue;
                const std::int32_t comes = *alarm->due + (Lateness ? Lateness(*alarm->due) : 0);
                if (comes <= until && (!next || comes < at)) {
                    next = alarm;
                    at = comes;
                }
            }
            if (!next)
                break;
            // One that came due while a handler kept the loop busy comes now.
            ticks_.Set(std::max(at, ticks_.Now()));
            next->due.reset();
            Delivered.push_back(ticks_.Now());
            if (next->owner->OnAlarm)
                next->owner->OnAlarm();
        }
        ticks_.Set(std::max(until, ticks_.Now()));
    }

private:
    struct Pending {
        std::optional<std::int32_t> due;
        platform::Alarm* owner = nullptr;
    };
    class FakeAlarm final : public platform::Alarm {
    public:
        explicit FakeAlarm(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {
            pending_->owner = this;
        }
        ~FakeAlarm() override { pending_->owner = nullptr; }
        bool Set(std::uint32_t delayMs) override {
            pending_->due = static_cast<std::int32_t>(
                static_cast<std::uint32_t>(platform::GetTickCount()) + delayMs);
            return true;
        }
        void Cancel() override { pending_->due.reset(); }

    private:
        std::shared_ptr<Pending> pending_;
    };

    TestServices& services_;
    FakeTickCount& ticks_;
    std::vector<std::shared_ptr<Pending>> alarms_;
};

} // namespace fakes
