#pragma once

#include "clock/VpClock.h"

// The hands as the main window's stored layout sets them, in the default colours; also for
// the tools and benchmarks that paint the program's own face without the program.
void ApplyStoredHandLayout(TVpHandOptions& options);
