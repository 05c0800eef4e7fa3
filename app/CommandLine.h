#pragma once

#include "app/RunningClock.h"

#include <optional>

// The options of the command line: --help and --version answer and end the program; --clock
// NAME and --new-clock choose the clock this process runs (its Name, StartNewClock); anything
// else is refused. Needs no display, so it runs before the application object exists.
// Gives the exit status when the program is to end here, or nothing to start the clock.
std::optional<int> HandleCommandLine(int argc, char** argv, RunningClock& running);
