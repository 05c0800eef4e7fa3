#pragma once

#include "platform/core/Exceptions.h"
#include "platform/core/WindowTimer.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TVpTimerPool;

// The base of the clock units' own errors.
class EVpException : public Exception {
    using Exception::Exception;
};

// The system had no timer for the pool.
class ENoTimersAvailable : public EVpException {
public:
    ENoTimersAvailable() : EVpException("No Window's timers are available.") {}
};

// Called when a trigger fires: the pool, the trigger's handle, its interval, its elapsed time.
using TTriggerCallback = std::function<void(TVpTimerPool* sender, std::int32_t handle,
                                            std::uint32_t interval, std::int32_t elapsedTime)>;

// One registered periodic trigger.
struct TimerTrigger {
    std::int32_t Handle = 0;
    std::int32_t ElapsedTime = 0;
    std::uint32_t Interval = 0;
    std::int32_t LastFired = 0;
    TTriggerCallback Callback;
    bool Enabled = false;
    bool Repeating = false;
};

// Lets any number of periodic triggers share one event-loop timer.
class TVpTimerPool : public QObject {
public:
    explicit TVpTimerPool(QObject* owner);
    ~TVpTimerPool() override;

    // Registers an enabled, repeating trigger; returns its handle, or -1 when no record could
    // be had. Raises ENoTimersAvailable when the timer cannot be started.
    std::int32_t AddTrigger(std::uint32_t interval, TTriggerCallback callback);
    // Removes the trigger with that handle; an unknown handle is ignored.
    void RemoveTrigger(std::int32_t handle);
    // Fires every due trigger; runs on each timer expiry.
    virtual void ProcessTriggers();

    // Raised after each trigger's own callback.
    TTriggerCallback PoolNotification;

    std::uint32_t Period() const { return period_; }
    std::int32_t EnabledCount() const { return enabledCount_; }
    const std::vector<std::shared_ptr<TimerTrigger>>& Triggers() const { return triggers_; }

private:
    void SortTriggers();
    // now: the tick count, read once.
    void ComputePeriod(std::int32_t now);
    void RestartWindowTimer();
    void CountEnabled();

    // Shared with the passes that are running a record's callback: a record that a nested
    // pass removes lives on until the outer pass is done with it, so its address cannot be
    // taken by a new record meanwhile.
    std::vector<std::shared_ptr<TimerTrigger>> triggers_;
    std::unique_ptr<platform::WindowTimer> timer_;
    std::uint32_t period_ = 0;
    std::int32_t enabledCount_ = 0;
};
