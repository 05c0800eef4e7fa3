#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Days since 30 December 1899 00:00; the fraction is the time of day.
using TDateTime = double;

namespace platform {

class FileSystem;
class WindowTimer;

// Shows one error to the user; the caption is the application title.
using ErrorHandler = std::function<void(const QString& caption, const QString& text)>;

// Every service from outside that the program's code reaches through a seam. The program
// installs the system's set once at start-up; a test replaces the whole set through one
// fixture. Until a set is installed, every service fails loudly.
struct Services {
    // Milliseconds of the monotonic clock, truncated to 32 bits and read as signed.
    std::function<std::int32_t()> TickCount;
    // The local date and time now.
    std::function<TDateTime()> Now;
    // A new periodic timer on the event loop.
    std::function<std::unique_ptr<WindowTimer>()> CreateWindowTimer;
    // The POSIX calls of text files; never null in an installed set.
    FileSystem* Files = nullptr;
    // The error sink: the application's error box.
    ErrorHandler ShowError;
    // The desktop: the running executable's full path, as bytes; empty when it cannot be told.
    std::function<std::string()> ExecutablePath;
    // Milliseconds since 1 January 1970 UTC by the real-time clock: what a clock in a time
    // zone of its own converts, since local time cannot tell apart the hour repeated in autumn.
    std::function<std::int64_t()> RealTime;
};

// The set in use.
const Services& CurrentServices();
// Installs a whole set and returns the one it replaces.
Services InstallServices(Services services);

} // namespace platform
