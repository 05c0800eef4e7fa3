#pragma once

#include "app/Clocks.h"
#include "app/FileLayout.h"
#include "app/SettingsFile.h"

#include <optional>
#include <string>

// The clock this process runs, made once in main and handed to the forms: which clock it is,
// where its files are, the lock that makes this process its only one, and the settings state
// that clock.ini gives it while it runs.
class RunningClock {
public:
    // Empty for the default clock (clock.ini), else the name given with --clock, as UTF-8.
    std::string Name;
    // --new-clock: the process runs the next free "Clock 2", "Clock 3" and so on.
    bool StartNewClock = false;
    std::string InstallDir;   // the executable's directory, ending in "/"
    bool ClockLocked = false; // the clock cannot be dragged
    bool StayOnTop = false;   // the main window stays above ordinary windows
    std::string CurrentSkin;  // file name of the chosen skin, bytes as listed
    // Held for the whole run: a second start of this clock ends at once.
    TClockLock Lock;

    // Takes the executable's folder (ending in "/") and chooses the file layout from what
    // lies beside it and from the user's XDG folders in the environment.
    void ChooseFileLayout(const std::string& executableFolder);
    TFileLayout FileLayout() const;
    // Where this clock keeps its settings file and finds its skins. Portable: InstallDir and
    // its Skins folder.
    SettingsFolders Folders() const;
    // At start-up, once the file layout is chosen: claims this clock with Lock, choosing the
    // next free name first for --new-clock. Gives the exit status when the program is to end
    // here: 0 when another process already runs the clock, after a line that says so.
    std::optional<int> Claim();

private:
    std::optional<SettingsFolders> installed_;
};
