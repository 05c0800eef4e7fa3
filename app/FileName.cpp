/*
 * Asks the installed platform services for the executable's path and cuts out its folder as plain
 * text, without consulting the disk.
 */
#include "app/FileName.h"

#include "platform/core/Services.h"

std::string ExtractDirectory(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExecutablePath() {
    return platform::CurrentServices().ExecutablePath();
}

std::string ExecutableDirectory() {
    return ExtractDirectory(ExecutablePath());
}
