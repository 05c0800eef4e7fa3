#include "timer/VpTimerPool.h"

#include "platform/core/ErrorBox.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr std::uint32_t minimumInterval = 55;
constexpr std::int32_t earlyFiring = 27;
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// The pool's counters are 32-bit values that wrap; unsigned arithmetic wraps without
// undefined behaviour, and the result is read back as signed.
constexpr std::int32_t wrapping(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}
constexpr std::uint32_t bits(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

} // namespace

TVpTimerPool::TVpTimerPool(QObject* owner)
    : QObject(owner), timer_(platform::CurrentServices().CreateWindowTimer()) {
    timer_->OnTimer = platform::Guard([this] { ProcessTriggers(); });
}

TVpTimerPool::~TVpTimerPool() {
    period_ = 0;
    RestartWindowTimer();
    triggers_.clear();
    timer_.reset();
}

std::int32_t TVpTimerPool::AddTrigger(std::uint32_t interval, TTriggerCallback callback) {
    std::shared_ptr<TimerTrigger> record;
    try {
        record = std::make_shared<TimerTrigger>();
        // Room in the list is part of having a record: once it is there, nothing can fail
        // before the record is in place.
        triggers_.reserve(triggers_.size() + 1);
    } catch (const std::bad_alloc&) {
        return -1;
    }

    record->Enabled = true;
    std::int32_t largest = -1;
    for (const auto& trigger : triggers_)
        largest = std::max(largest, trigger->Handle);
    record->Handle = wrapping(bits(largest) + 1);
    record->ElapsedTime = 0;
    record->Interval = std::max(interval, minimumInterval);
    // One reading for the record and its period: a millisecond that passed between two
    // would count as time since the trigger fired, and the period would shrink towards a
    // divisor of the interval, down to the shortest one.
    const std::int32_t now = platform::GetTickCount();
    record->LastFired = now;
    record->Callback = std::move(callback);
    record->Repeating = true;
    const std::int32_t handle = record->Handle;

    triggers_.push_back(std::move(record));
    CountEnabled();
    ComputePeriod(now);
    SortTriggers();
    RestartWindowTimer();
    return handle;
}

void TVpTimerPool::RemoveTrigger(std::int32_t handle) {
    const auto found =
        std::find_if(triggers_.begin(), triggers_.end(),
                     [handle](const auto& trigger) { return trigger->Handle == handle; });
    if (found == triggers_.end())
        return;

    triggers_.erase(found);
    CountEnabled();
    ComputePeriod(platform::GetTickCount());
    RestartWindowTimer();
}

void TVpTimerPool::ProcessTriggers() {
    const std::int32_t now = platform::GetTickCount();

    std::size_t i = 0;
    while (i < triggers_.size()) {
        // Held for the whole firing: a callback may remove its own trigger, also from a pass
        // nested in a modal loop that it runs.
        const std::shared_ptr<TimerTrigger> t = triggers_[i];
        if (!t->Enabled) {
            ++i;
            continue;
        }

        std::int32_t elapsed = 0;
        if (t->LastFired > now)
            elapsed = wrapping(bits(int32Max) - bits(t->LastFired) + bits(now) + 2147483648u);
        else
            elapsed = wrapping(bits(now) - bits(t->LastFired));
        if (elapsed < wrapping(t->Interval - bits(earlyFiring))) {
            ++i;
            continue;
        }

        t->LastFired = now;
        if (std::int64_t{elapsed} > std::int64_t{int32Max} - t->ElapsedTime)
            t->ElapsedTime = int32Max;
        else
            t->ElapsedTime = wrapping(bits(t->ElapsedTime) + bits(elapsed));

        const std::int32_t handle = t->Handle;
        const std::uint32_t interval = t->Interval;
        const std::int32_t elapsedTime = t->ElapsedTime;
        if (t->Callback)
            t->Callback(this, handle, interval, elapsedTime);
        if (PoolNotification)
            PoolNotification(this, handle, interval, elapsedTime);

        // The callbacks may have added and removed triggers, this one included. The pass goes
        // on behind the trigger's present place; when it is gone, at the place it held, where
        // its successor now stands. Either way no trigger fires twice in a pass (one that
        // fired is no longer due), though one that moved ahead of the place waits for the
        // next pass.
        const auto here = std::find(triggers_.begin(), triggers_.end(), t);
        if (here == triggers_.end())
            continue;
        i = static_cast<std::size_t>(here - triggers_.begin());
        if (!t->Repeating) {
            RemoveTrigger(t->Handle);
            continue;
        }
        ++i;
    }
}

void TVpTimerPool::SortTriggers() {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t i = 1; i < triggers_.size(); ++i) {
            if (triggers_[i - 1]->Interval > triggers_[i]->Interval) {
                std::swap(triggers_[i - 1], triggers_[i]);
                swapped = true;
            }
        }
    }
}

void TVpTimerPool::ComputePeriod(std::int32_t now) {
    if (enabledCount_ == 0) {
        period_ = 0;
        return;
    }

    std::int32_t p = int32Max;
    for (const auto& t : triggers_) {
        if (!t->Enabled)
            continue;
        // A trigger that last fired "after" now counts as long overdue.
        const std::int32_t sinceFired =
            now >= t->LastFired ? wrapping(bits(now) - bits(t->LastFired)) : int32Max;
        p = std::min({p, wrapping(t->Interval), wrapping(t->Interval - bits(sinceFired))});
    }
    if (p <= std::int32_t{minimumInterval}) {
        period_ = minimumInterval;
        return;
    }

    // Each step leaves a smaller positive p, so the reduction ends.
    for (;;) {
        const auto divisor = static_cast<std::uint32_t>(p);
        const auto odd = std::find_if(triggers_.begin(), triggers_.end(), [divisor](const auto& t) {
            return t->Interval % divisor != 0;
        });
        if (odd == triggers_.end())
            break;
        p -= static_cast<std::int32_t>((*odd)->Interval % divisor);
        if (p <= std::int32_t{minimumInterval})
            break;
    }
    period_ = static_cast<std::uint32_t>(std::max(p, std::int32_t{minimumInterval}));
}

void TVpTimerPool::RestartWindowTimer() {
    timer_->Stop();
    if (period_ != 0 && enabledCount_ > 0 && !timer_->Start(period_))
        throw ENoTimersAvailable();
}

void TVpTimerPool::CountEnabled() {
    enabledCount_ = static_cast<std::int32_t>(std::count_if(
        triggers_.begin(), triggers_.end(), [](const auto& t) { return t->Enabled; }));
}
