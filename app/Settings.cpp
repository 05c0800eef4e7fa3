#include "Settings.h"

#include "FileLayout.h"

std::string InstallDir;
bool ClockLocked = false;
bool StayOnTop = false;
std::string CurrentSkin;

SettingsFolders ProgramFolders() {
    if (const std::optional<SettingsFolders>& installed = InstalledFolders())
        return *installed;
    return {InstallDir, {InstallDir + "Skins/"}};
}
