#include "RunningClock.h"

void RunningClock::ChooseFileLayout(const std::string& executableFolder) {
    InstallDir = executableFolder;
    installed_ = InstalledFolders(executableFolder);
}

TFileLayout RunningClock::FileLayout() const {
    return installed_ ? TFileLayout::flInstalled : TFileLayout::flPortable;
}

SettingsFolders RunningClock::Folders() const {
    SettingsFolders folders =
        installed_.value_or(SettingsFolders{InstallDir, {InstallDir + "Skins/"}});
    folders.SettingsFileName = ClockSettingsFileName(ClockName);
    return folders;
}
