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
    // Starts the timer with the period in milliseconds, stopping any earlier one first.
    // False when no timer could be had.
    virtual bool Start(std::uint32_t periodMs) = 0;
    // Stops the timer whether it runs or not.
    virtual void Stop() = 0;
    // Called on every expiry, on the event loop's thread.
    std::function<void()> OnTimer;
};

// The system's own window timer: a timer of the event loop. Code asks the installed services
// (CreateWindowTimer), so that tests can give their own.
std::unique_ptr<WindowTimer> CreateEventLoopTimer();

} // namespace platform
