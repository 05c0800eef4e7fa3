#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// One periodic timer delivered by the user-interface thread's event loop; stands in for a
// window timer on a hidden window.
class WindowTimer {
public:
    virtual ~WindowTimer() = default;
    // Starts the timer with the period in milliseconds (at least 1), stopping any earlier one
    // first. False when no timer could be had.
    virtual bool Start(std::uint32_t periodMs) = 0;
    // Stops the timer whether it runs or not.
    virtual void Stop() = 0;
    // Called on every expiry, on the event loop's thread.
    std::function<void()> OnTimer;
};

// One wake-up from the event loop after a delay: what a window timer is made of.
class Alarm {
public:
    virtual ~Alarm() = default;
    // Wakes once, delayMs from now, in place of any wake-up still pending. False when the
    // system has no timer.
    virtual bool Set(std::uint32_t delayMs) = 0;
    // Drops the pending wake-up, if any.
    virtual void Cancel() = 0;
    // Called at the wake-up, on the event loop's thread; nothing is pending any more then.
    std::function<void()> OnAlarm;
};

// A window timer on one alarm. It keeps the phase of its start: it expires at the tick counts
// (of tickCount) start + k * period, an expiry that comes late moves none of the later ones,
// and the ones it missed meanwhile are that one expiry, as a window timer's messages are. The
// next expiry is set before the handler runs, so a modal loop in the handler receives it.
std::unique_ptr<WindowTimer> CreatePhasedTimer(std::unique_ptr<Alarm> alarm,
                                               std::function<std::int32_t()> tickCount);

// The event loop's own wake-up, a timer of the loop.
std::unique_ptr<Alarm> CreateEventLoopAlarm();

} // namespace platform
