/*
 * Lists a folder's matching files and creates folders, directly on POSIX calls. A listing that
 * fails just ends with what it has, while a failed creation raises an I/O error.
 */
#include "platform/core/DirList.h"

#include "platform/core/TextForms.h"

#include "platform/core/TextFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size())
        return false;
    name = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (AsciiLower(name[i]) != AsciiLower(suffix[i]))
            return false;
    return true;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

std::vector<std::string> ListFiles(const std::string& folder, std::string_view extension,
                                   std::size_t limit) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return names;
    // Owned by dir, which closes it; entries are looked up relative to it, since their names carry
    // no folder.
    const int dirFd = dirfd(dir.get());
    while (names.size() < limit) {
        const dirent* entry = readdir(dir.get());
        // Null means the end or a read error; both keep the names found so far.
        if (!entry)
            break;
        const std::string_view name = entry->d_name;
        if (name.starts_with('.') || !endsWithIgnoringCase(name, extension))
            continue;
        struct stat info {};
        if (fstatat(dirFd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        names.emplace_back(name);
    }
    return names;
}

namespace {

void createFolder(std::string path, mode_t mode) {
    // With its slash kept, "a/b/" would yield "a/b" as its own parent below; "/" alone stays
    // whole.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return;
    const auto slash = path.rfind('/');
    if (errno != ENOENT || slash == std::string::npos || slash == 0)
        platform::RaiseIoError(errno, platform::FileAccess::Creating);
    // With only "/a" present, "/a/b/c" first makes "/a/b" with 0700, then "/a/b/c" with the
    // caller's mode.
    createFolder(path.substr(0, slash), 0700);
    // Another process may have made the folder in the meantime, which counts as success.
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        platform::RaiseIoError(errno, platform::FileAccess::Creating);
}

} // namespace

void CreateFolder(const std::string& folder) {
    createFolder(folder, 0777);
}
