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

// Every timer starts its period on the wall clock's half-second grid, a few milliseconds
// after each point, as GLib aligns its second timers: the clocks of a desktop and their X
// server then wake once for all of them, and the second a clock shows changes right after
// the wall's. The offset covers the millisecond that reading the two clocks apart may lose.
constexpr std::uint32_t WallGridMs = 500;
constexpr std::uint32_t WallGridOffsetMs = 10;

// Milliseconds from the wall time wallMs (since 1970) to the next point of the grid that lies
// at least half a period ahead: nearer ones would wake a timer that then finds nothing due.
std::uint32_t DelayToWallGrid(std::int64_t wallMs, std::uint32_t periodMs);

// A window timer on one alarm. It expires at the tick counts (of tickCount) start + k * period,
// where start is the first point of the wall grid (wallClock, milliseconds since 1970) after
// it is started: an expiry that comes late moves none of the later ones, and the ones it
// missed meanwhile are that one expiry, as a window timer's messages are. When the wall clock
// moves against the tick count (set by hand or by the network, a resume from suspend), the
// next expiry starts the period on the grid again. The next expiry is set before the handler
// runs, so a modal loop in the handler receives it.
std::unique_ptr<WindowTimer> CreatePhasedTimer(std::unique_ptr<Alarm> alarm,
                                               std::function<std::int32_t()> tickCount,
                                               std::function<std::int64_t()> wallClock);

// The event loop's own wake-up, a timer of the loop.
std::unique_ptr<Alarm> CreateEventLoopAlarm();

} // namespace platform
