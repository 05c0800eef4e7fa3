#include "Settings.h"

std::string InstallDir;
bool ClockLocked = false;
bool StayOnTop = false;
std::string CurrentSkin;

SettingsFolders ProgramFolders() {
    return {InstallDir, {InstallDir + "Skins/"}};
}
