#pragma once

#include <string>

// The application settings state, process-wide for the whole run.
extern std::string InstallDir;   // the executable's directory, ending in "/"
extern bool ClockLocked;         // the clock cannot be dragged
extern bool StayOnTop;           // the main window stays above ordinary windows
extern std::string CurrentSkin;  // file name of the chosen skin, bytes as listed

// Reads clock.ini (writing the default file first when it cannot be opened) and applies it
// line by line to Form1, its clock and the state above. Raises the first failing step's error.
void LoadSettings();
// Replaces clock.ini with the current state. Raises on failure.
void SaveSettings();
// Replaces clock.ini with the default file; changes nothing in memory. Raises on failure.
void WriteDefaultSettings();

// The skin that a fresh default file names.
inline constexpr const char* DefaultSkinName = "Classic.bmp";
