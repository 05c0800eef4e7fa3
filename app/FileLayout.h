#pragma once

#include "app/SettingsFile.h"

#include <optional>
#include <string>

// Where clock.ini and the skins live. Portable, as in a build folder or an unpacked archive:
// both in the executable's folder. Installed (a folder ../share/velmora/Skins and no Skins
// folder beside the executable): clock.ini in the user's configuration folder, the user's
// skins together with the installed ones, and nothing written under the prefix.
enum class TFileLayout { flPortable, flInstalled };

// The folders of the installed layout, from what lies beside the executable's folder (which
// ends in "/") and from the user's XDG folders in the environment: the user's skins first,
// then the installed ones. Empty in the portable layout, whose folders are the executable's.
std::optional<SettingsFolders> InstalledFolders(const std::string& executableFolder);

// A user's XDG base folder, and the folder that must exist before anything is made in it:
// the one that holds the variable's folder, or the home folder (which may be relative or
// missing: nothing is ever made in its place).
struct XdgBase {
    std::string Folder;
    std::string Anchor;
};
XdgBase XdgBaseOf(const char* variable, const char* fallback);

// A user's XDG base folder, without a final "/": the variable when it holds an absolute path
// (the rules ignore any other value), else the home folder followed by "/" and the fallback.
std::string XdgBaseFolder(const char* variable, const char* fallback);
