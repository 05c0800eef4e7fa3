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

// A new event-loop timer, or what the test factory makes.
std::unique_ptr<WindowTimer> CreateWindowTimer();

// Seam for tests: a replacement factory, or an empty function for the real timer.
void SetWindowTimerFactory(std::function<std::unique_ptr<WindowTimer>()> factory);

} // namespace platform
