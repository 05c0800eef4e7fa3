#include "Clocks.h"

#include "DirList.h"
#include "Exceptions.h"

#include <QList>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string ClockName;
bool StartNewClock = false;

namespace {

constexpr int maxNameLength = 40;
// Far more clocks than a desktop holds; the search ends rather than run on.
constexpr int lastNewClock = 999;

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

bool IsValidClockName(const QString& name) {
    const QList<uint> characters = name.toUcs4();
    if (characters.isEmpty() || characters.size() > maxNameLength)
        return false;
    for (const uint c : characters) {
        const char32_t code = c;
        if (!QChar::isLetter(code) && !QChar::isDigit(code) && code != U' ' && code != U'-' &&
            code != U'_')
            return false;
    }
    return true;
}

std::string ClockSettingsFileName(const std::string& name) {
    return name.empty() ? std::string("clock.ini") : "clock-" + name + ".ini";
}

QString ZoneCity(const QByteArray& zone) {
    QString city = QString::fromLatin1(zone.mid(zone.lastIndexOf('/') + 1));
    city.replace(u'_', u' ');
    return city;
}

QString ClockLabel(const std::string& name, const QByteArray& zone) {
    if (!name.empty())
        return fromUtf8(name);
    return zone.isEmpty() ? QString() : ZoneCity(zone);
}

QString ClockHint(const std::string& name, const QByteArray& zone) {
    const QString zoneId = QString::fromLatin1(zone);
    if (name.empty())
        return zoneId;
    if (zone.isEmpty())
        return fromUtf8(name);
    return fromUtf8(name) + QStringLiteral(" — ") + zoneId;
}

TClockLock::~TClockLock() {
    Release();
}

void TClockLock::Release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string ClockLockPath(const SettingsFolders& folders) {
    // Hidden, so the skin scan and the save's clean-up of its temporary files pass it over.
    return folders.SettingsFolder + "." + folders.SettingsFileName + ".lock";
}

TClockLock::TClaim TClockLock::Claim(const SettingsFolders& folders) {
    Release();
    if (folders.CreateSettingsFolder) {
        try {
            MakeSettingsFolder(folders);
        } catch (const EInOutError&) {
            return TClaim::clUnavailable;
        }
    }
    // Opened for reading, which a lock needs no more than: a clock whose folder the user may
    // not write keeps its lock file all the same. A link is not followed.
    const int fd = ::open(ClockLockPath(folders).c_str(),
                          O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return TClaim::clUnavailable;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return TClaim::clUnavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? TClaim::clRunning : TClaim::clUnavailable;
    }
    fd_ = fd;
    return TClaim::clClaimed;
}

std::optional<std::string> ClaimNextFreeClock(SettingsFolders folders, TClockLock& lock) {
    for (int number = 2; number <= lastNewClock; ++number) {
        const std::string name = "Clock " + std::to_string(number);
        folders.SettingsFileName = ClockSettingsFileName(name);
        if (fileExists(SettingsFilePath(folders)))
            continue;
        const TClockLock::TClaim claim = lock.Claim(folders);
        if (claim == TClockLock::TClaim::clRunning)
            continue;
        // Another process may have claimed the name and written its file in between.
        if (claim == TClockLock::TClaim::clClaimed && fileExists(SettingsFilePath(folders))) {
            lock.Release();
            continue;
        }
        return name;
    }
    return std::nullopt;
}

std::optional<int> ClaimClock(TClockLock& lock, const SettingsFolders& folders) {
    if (StartNewClock) {
        const std::optional<std::string> name = ClaimNextFreeClock(folders, lock);
        if (!name) {
            std::fputs("velmora: no free clock name is left\n", stderr);
            return 1;
        }
        ClockName = *name;
        return std::nullopt;
    }
    if (lock.Claim(folders) != TClockLock::TClaim::clRunning)
        return std::nullopt;
    if (ClockName.empty())
        std::puts("velmora: the clock is already running");
    else
        std::printf("velmora: the clock \"%s\" is already running\n", ClockName.c_str());
    return 0;
}
