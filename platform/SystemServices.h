#pragma once

#include "Services.h"

namespace platform {

// The system's own services: the monotonic clock and the local time, event-loop timers, the
// POSIX file system, the running application's error box (standard error while there is
// none) and the executable named by /proc/self/exe. The program installs them once.
Services SystemServices();

} // namespace platform
