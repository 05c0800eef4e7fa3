/*
 * Holds the process-wide settings state and combines the chosen layout's folders with the current
 * clock's settings file name.
 */
#include "Settings.h"

#include "Clocks.h"
#include "FileLayout.h"

std::string InstallDir;
bool ClockLocked = false;
bool StayOnTop = false;
std::string CurrentSkin;

SettingsFolders ProgramFolders() {
    SettingsFolders folders =
        InstalledFolders().value_or(SettingsFolders{InstallDir, {InstallDir + "Skins/"}});
    // Follows ClockName at each call, so folders built before a new clock is claimed go stale.
    folders.SettingsFileName = ClockSettingsFileName(ClockName);
    return folders;
}
