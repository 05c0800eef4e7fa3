#include "app/FileLayout.h"

#include "app/FileName.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

std::optional<SettingsFolders> InstalledFolders(const std::string& executableFolder) {
    const std::string shared = parentFolder(executableFolder) + "share/velmora/Skins/";
    if (isFolder(executableFolder + "Skins") || !isFolder(shared))
        return std::nullopt;
    const XdgBase config = XdgBaseOf("XDG_CONFIG_HOME", ".config");
    const XdgBase data = XdgBaseOf("XDG_DATA_HOME", ".local/share");
    SettingsFolders folders{config.Folder + "/velmora/", {}, true};
    folders.CreateBelow = config.Anchor + "/";
    // A relative home would find skins in whatever folder the program started in.
    if (data.Anchor.starts_with('/'))
        folders.SkinFolders.push_back(data.Folder + "/velmora/Skins/");
    folders.SkinFolders.push_back(shared);
    return folders;
}

XdgBase XdgBaseOf(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // The base folder itself may be made, as the XDG rules ask; nothing above it.
    if (value && value[0] == '/') {
        std::string folder = value;
        while (folder.size() > 1 && folder.ends_with('/'))
            folder.pop_back();
        const auto slash = folder.rfind('/');
        return {folder, slash == 0 ? "/" : folder.substr(0, slash)};
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : "";
    }
    return {std::string(home) + "/" + fallback, home};
}

std::string XdgBaseFolder(const char* variable, const char* fallback) {
    return XdgBaseOf(variable, fallback).Folder;
}
