/*
 * Names the clocks, keeps each to one process and finds a place for a new one. Everything rests on
 * files in the settings folder: a clock's settings file shows that its name is taken, and the
 * flock on the hidden file beside it shows that it runs. A claim takes that lock exclusively,
 * while the search for running clocks merely probes it and then reads the places from the settings
 * files. A separate placement lock spans the choice of a place and the writing of the first file.
 */
#include "app/Clocks.h"

#include "app/ClockPlacement.h"
#include "platform/core/DirList.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "platform/core/TextForms.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int maxNameLength = 40;
// Far more clocks than a desktop holds; the search ends rather than run on.
constexpr int lastNewClock = 999;

// lstat does not follow links, so a dangling link counts as existing and its name as taken.
bool fileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether another process holds the lock of the clock whose lock file this is, and the clock
// is this user's: a folder that several users' portable clocks share holds their files too.
bool lockHeld(const std::string& lockPath) {
    // O_NONBLOCK keeps the open from waiting for a writer if the name belongs to a pipe; the
    // file's type and owner are then checked on the open descriptor, not on the path, which could
    // change in between.
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool held = false;
    // A shared lock is refused only while another descriptor holds an exclusive one, so two probes
    // at the same time do not take each other for a running clock. Closing the descriptor gives up
    // a lock the probe obtained.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Reads the first three lines as left, top and size, the size serving for both width and height. A
// missing or irregular file, text that is no number, or a size below 1 gives no place.
std::optional<QRect> placeInFile(const std::string& path) {
    if (!isRegularFile(path))
        return std::nullopt;
    try {
        platform::TextReader file(path);
        const int left = StrToInt(file.ReadLine());
        const int top = StrToInt(file.ReadLine());
        const int size = StrToInt(file.ReadLine());
        if (size < 1)
            return std::nullopt;
        return QRect(left, top, size, size);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// The primary screen goes first because NewClockPlace scans the screens in the order given; the
// loop then leaves it out, so it is not listed twice.
std::vector<QRect> availableScreens() {
    std::vector<QRect> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.push_back(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            screens.push_back(screen->availableGeometry());
    return screens;
}

// Held while a new clock chooses its place and writes its file, so that clocks started
// together see each other's places.
class PlacementLock {
public:
    explicit PlacementLock(const SettingsFolders& folders)
        : fd_(::open((folders.SettingsFolder + ".placement.lock").c_str(),
                     O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600)) {
        // Bounded: a clock stopped while it holds the lock must not keep the next one from
        // starting.
        for (int attempt = 0; fd_ >= 0 && attempt < 200; ++attempt) {
            // 200 tries with 10 ms between them make about two seconds. After that, or if the file
            // could not be opened, the constructor returns without the lock and the placing goes
            // on regardless.
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~PlacementLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    PlacementLock(const PlacementLock&) = delete;
    PlacementLock& operator=(const PlacementLock&) = delete;

private:
    int fd_;
};

} // namespace

bool IsValidClockName(const QString& name) {
    // Counted in code points, so a letter outside the basic plane, two units in a QString, counts
    // once towards the limit.
    const QList<uint> characters = name.toUcs4();
    if (characters.isEmpty() || characters.size() > maxNameLength)
        return false;
    for (const uint c : characters) {
        const char32_t code = c;
        // Letters and digits of any script pass, but combining marks do not: an "e" followed by a
        // separate accent is refused. So are "/" and ".", which keeps the name a single part of
        // the file name built from it.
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
    // Without a slash lastIndexOf gives -1, and the cut starts at 0: "UTC" stays whole.
    // "America/Argentina/Buenos_Aires" gives "Buenos Aires".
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
    // Closing the descriptor drops the flock; the lock file itself stays in the folder for the
    // next claim.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string ClockLockPath(const SettingsFolders& folders) {
    // Hidden, so the skin scan and the save's clean-up of its temporary files pass it over.
    return folders.SettingsFolder + "." + folders.SettingsFileName + ".lock";
}

TClockLock::TClaim TClockLock::Claim(const SettingsFolders& folders) {
    // An earlier lock goes first, even if the new claim then fails. Two opens of one file conflict
    // within a single process too, so claiming the same clock again would otherwise report it as
    // running.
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
        // Kept before close, which may overwrite errno. Only EWOULDBLOCK means that another holder
        // exists; other errors say that locking does not work here.
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? TClaim::clRunning : TClaim::clUnavailable;
    }
    fd_ = fd;
    return TClaim::clClaimed;
}

std::optional<std::string> ClaimNextFreeClock(SettingsFolders folders, TClockLock& lock) {
    // Numbering starts at 2, the default clock counting as the first.
    for (int number = 2; number <= lastNewClock; ++number) {
        const std::string name = "Clock " + std::to_string(number);
        folders.SettingsFileName = ClockSettingsFileName(name);
        // Looked up before the claim, so that no lock file is made for a name already taken.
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
        // Reached with clUnavailable as well: the name is then returned although the lock is not
        // held, which the caller can tell from Held().
        return name;
    }
    return std::nullopt;
}

std::vector<QRect> RunningClockPlaces(const SettingsFolders& folders) {
    std::vector<QRect> places;
    std::error_code error;
    const std::string suffix = ".ini.lock";
    for (const auto& entry : std::filesystem::directory_iterator(folders.SettingsFolder, error)) {
        const std::string lockName = entry.path().filename().string();
        // The length test asks for at least one character between the leading dot and ".ini.lock".
        // The placement lock's own file does not end that way and is passed over.
        if (lockName.size() <= suffix.size() + 1 || lockName[0] != '.' ||
            lockName.compare(lockName.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // Drops the dot in front and the five characters of ".lock": ".clock.ini.lock" has 15
        // characters, and the 9 from position 1 are "clock.ini".
        const std::string fileName = lockName.substr(1, lockName.size() - 1 - 5);
        // The caller's own clock is left out by name, since a probe through a second descriptor
        // would find its lock held too.
        if (fileName == folders.SettingsFileName || !lockHeld(folders.SettingsFolder + lockName))
            continue;
        const std::string path = folders.SettingsFolder + fileName;
        if (const std::optional<QRect> place = placeInFile(path))
            places.push_back(*place);
        else if (fileName == ClockSettingsFileName("") && !fileExists(path))
            places.emplace_back(DefaultSettings.Left, DefaultSettings.Top,
                                DefaultSettings.ClockSize, DefaultSettings.ClockSize);
    }
    return places;
}

void PlaceNewClock(const SettingsFolders& folders, const std::string& name) {
    if (name.empty())
        return;
    const PlacementLock lock(folders);
    // Checked under the lock. A clock that has a file already has its place, and writing the
    // defaults would wipe its settings.
    if (fileExists(SettingsFilePath(folders)))
        return;
    SettingsValues values = DefaultSettings;
    const QPoint place =
        NewClockPlace(values.ClockSize, RunningClockPlaces(folders), availableScreens());
    values.Left = place.x();
    values.Top = place.y();
    try {
        WriteSettingsValues(values, folders);
    } catch (const Exception&) {
    }
}
