#pragma once

#include "app/SettingsFile.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <optional>
#include <string>
#include <vector>

// A clock's name: letters, digits, blanks, "-" and "_", 1 to 40 characters.
bool IsValidClockName(const QString& name);
// clock.ini for the default clock, clock-NAME.ini for a named one.
std::string ClockSettingsFileName(const std::string& name);

// The city of an IANA zone id, as a title shows it: "America/New_York" gives "New York".
QString ZoneCity(const QByteArray& zone);
// What a clock's window title says after the program's own: its name, else its zone's city;
// empty for the default clock in local time.
QString ClockLabel(const std::string& name, const QByteArray& zone);
// The clock's hint: its name and its zone's id, whichever it has.
QString ClockHint(const std::string& name, const QByteArray& zone);

// The lock that makes a process the only one running a clock: a hidden file beside the
// clock's settings file, locked while the process lives. The system drops the lock when the
// process ends, by a crash too.
class TClockLock {
public:
    enum class TClaim { clClaimed, clRunning, clUnavailable };

    TClockLock() = default;
    ~TClockLock();
    TClockLock(const TClockLock&) = delete;
    TClockLock& operator=(const TClockLock&) = delete;

    // Tries to become the one process of the clock whose settings file the folders name. A
    // folder where no lock file can be made leaves the clock unlocked: it cannot save there
    // either, and says so when it tries.
    TClaim Claim(const SettingsFolders& folders);
    bool Held() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
};

// The lock file's path for a clock's settings file.
std::string ClockLockPath(const SettingsFolders& folders);

// The first of "Clock 2", "Clock 3" and so on that has no settings file and that no process
// runs, claimed with the lock; nothing when every name up to a limit is taken.
std::optional<std::string> ClaimNextFreeClock(SettingsFolders folders, TClockLock& lock);

// The places of this user's other clocks that run from the settings folder, as their files
// give them (where each was placed, or last saved): a clock runs while its lock is held. A
// default clock that runs before its first file is written stands at the default place.
std::vector<QRect> RunningClockPlaces(const SettingsFolders& folders);

// For a named clock that starts without a settings file (a new name, --new-clock): writes its
// first file, the defaults at the first free place (NewClockPlace) among the running clocks
// on the screens' available areas. The default clock's first start keeps the default place.
// A file that cannot be written is left to the load, which reports it as ever.
void PlaceNewClock(const SettingsFolders& folders, const std::string& name);
