#pragma once

#include "app/RunningClock.h"
#include "tests/support/FileFixtures.h"

#include <sys/stat.h>

// Points the running clock at a test folder of its own, with an empty Skins folder, and puts
// its settings state back to its start values.
inline void StartFreshSettings(RunningClock& clock, const TempFolder& folder) {
    clock.InstallDir = folder.Path();
    clock.ClockLocked = false;
    clock.StayOnTop = false;
    clock.CurrentSkin.clear();
    mkdir((folder.Path() + "Skins").c_str(), 0755);
}
