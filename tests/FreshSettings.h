#pragma once

#include "FileFixtures.h"
#include "Settings.h"

#include <sys/stat.h>

// Points the program at a test folder of its own, with an empty Skins folder, and puts the
// settings state back to its start values.
inline void StartFreshSettings(const TempFolder& folder) {
    InstallDir = folder.Path();
    ClockLocked = false;
    StayOnTop = false;
    CurrentSkin.clear();
    mkdir((folder.Path() + "Skins").c_str(), 0755);
}
