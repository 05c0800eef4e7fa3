#pragma once

#include "platform/core/Services.h"

namespace platform {

// The system's own services: the monotonic clock and the local time, event-loop timers, the
// POSIX file system, the running application's error box (standard error while there is
// none) and the executable named by /proc/self/exe. The program installs them once.
Services SystemServices();

// The error box of the running application, which the application object installs while it
// lives; the system's error sink shows every error through it (an empty one: standard error).
void SetErrorBox(ErrorHandler box);

} // namespace platform
