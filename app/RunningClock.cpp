/*
 * Settles which clock this process runs and where its files lie. ChooseFileLayout must run first,
 * since Folders builds on its result and adds the settings file for the current Name; Claim then
 * takes the lock with those folders.
 */
#include "app/RunningClock.h"

#include <cstdio>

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
    folders.SettingsFileName = ClockSettingsFileName(Name);
    return folders;
}

std::optional<int> RunningClock::Claim() {
    if (StartNewClock) {
        const std::optional<std::string> name = ClaimNextFreeClock(Folders(), Lock);
        if (!name) {
            std::fputs("velmora: no free clock name is left\n", stderr);
            return 1;
        }
        // The lock is already held under this name; storing it makes later calls of Folders lead
        // to the same clock's file.
        Name = *name;
        return std::nullopt;
    }
    if (Lock.Claim(Folders()) != TClockLock::TClaim::clRunning)
        return std::nullopt;
    if (Name.empty())
        std::puts("velmora: the clock is already running");
    else
        std::printf("velmora: the clock \"%s\" is already running\n", Name.c_str());
    return 0;
}
