#pragma once

#include "SettingsFile.h"

#include <string>

// The application settings state, process-wide for the whole run. Only the main window's
// settings target (Unit1) applies clock.ini to it; the dialog's live changes act on it too.
extern std::string InstallDir;  // the executable's directory, ending in "/"
extern bool ClockLocked;        // the clock cannot be dragged
extern bool StayOnTop;          // the main window stays above ordinary windows
extern std::string CurrentSkin; // file name of the chosen skin, bytes as listed

// Where this run keeps its clock's settings file and finds its skins, by the file layout
// chosen at start-up. Portable: InstallDir and its Skins folder.
SettingsFolders ProgramFolders();
