#include "FileName.h"

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

std::string ExtractDirectory(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExecutablePath() {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
        if (length < 0)
            break;
        if (std::size_t(length) < target.size()) {
            target.resize(std::size_t(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
    // Without /proc, Qt knows the path from the arguments.
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

std::string ExecutableDirectory() {
    return ExtractDirectory(ExecutablePath());
}
