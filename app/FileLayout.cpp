/*
 * Decides where settings and skins live and keeps the answer in one optional: filled means
 * installed, empty means portable. ChooseFileLayout has to run before the others are asked, since
 * until then they report the portable layout.
 */
#include "FileLayout.h"

#include "FileName.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<SettingsFolders>& installed() {
    // Built at first use, so it is ready even for a call made during static initialisation.
    static std::optional<SettingsFolders> folders;
    return folders;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder that holds a folder; both end in "/". The root holds itself.
std::string parentFolder(const std::string& folder) {
    // The final "/" is cut first, or the search would find it again: "/usr/bin/" becomes
    // "/usr/bin" and then "/usr/".
    const std::string parent = ExtractDirectory(folder.substr(0, folder.size() - 1));
    return parent.empty() ? std::string("/") : parent;
}

} // namespace

void ChooseFileLayout(const std::string& executableFolder) {
    installed().reset();
    const std::string shared = parentFolder(executableFolder) + "share/velmora/Skins/";
    // A Skins folder beside the executable wins even where the shared one exists.
    if (isFolder(executableFolder + "Skins") || !isFolder(shared))
        return;
    installed() = SettingsFolders{
        XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/velmora/",
        {XdgBaseFolder("XDG_DATA_HOME", ".local/share") + "/velmora/Skins/", shared},
        true,
    };
}

TFileLayout CurrentFileLayout() {
    return installed() ? TFileLayout::flInstalled : TFileLayout::flPortable;
}

const std::optional<SettingsFolders>& InstalledFolders() {
    return installed();
}

std::string XdgBaseFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // Without a usable HOME the password database gives the home folder; if that fails too,
        // the result starts at the root, as in "/.config".
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : "";
    }
    return std::string(home) + "/" + fallback;
}
