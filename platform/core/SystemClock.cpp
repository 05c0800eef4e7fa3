#include "platform/core/SystemClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace platform {
namespace {

constexpr double msPerDay = 86400000.0;

// Days from 30 December 1899 to 1 January 1970.
constexpr std::int64_t unixEpochDays = 25569;

} // namespace

std::int32_t GetTickCount() {
    return CurrentServices().TickCount();
}

TDateTime Now() {
    return CurrentServices().Now();
}

std::int64_t RealTime() {
    return CurrentServices().RealTime();
}

TDateTime NowIn(const QTimeZone& zone) {
    return ZoneDateTime(RealTime(), zone);
}

std::int32_t SystemTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

TDateTime SystemNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // The local calendar day counted from 1970, through timegm's day arithmetic.
    tm dayOnly = local;
    dayOnly.tm_hour = dayOnly.tm_min = dayOnly.tm_sec = 0;
    const std::int64_t days = static_cast<std::int64_t>(timegm(&dayOnly)) / 86400;
    const int ms = static_cast<int>(ts.tv_nsec / 1000000);
    return static_cast<double>(days + unixEpochDays) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, ms);
}

std::int64_t SystemRealTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TDateTime ZoneDateTime(std::int64_t realTime, const QTimeZone& zone) {
    const int offset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(realTime, Qt::UTC));
    const std::int64_t wall = realTime + std::int64_t(offset) * 1000;
    const std::int64_t msPerDayInt = 86400000;
    std::int64_t days = wall / msPerDayInt;
    std::int64_t ms = wall % msPerDayInt;
    if (ms < 0) {
        ms += msPerDayInt;
        --days;
    }
    const int time = static_cast<int>(ms);
    return static_cast<double>(days + unixEpochDays) +
           EncodeTime(time / 3600000, time / 60000 % 60, time / 1000 % 60, time % 1000);
}

namespace {

bool isPlainZoneName(std::string_view id) {
    if (id.empty() || id.front() == '/' || id.back() == '/' || id.find("//") != id.npos)
        return false;
    for (const char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+' || c == '/';
        if (!plain)
            return false;
    }
    return true;
}

std::string realPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

} // namespace

bool IsZoneFileId(std::string_view id, const std::string& zoneFolder) {
    if (QTimeZone::isTimeZoneIdAvailable(QByteArray(id.data(), qsizetype(id.size()))))
        return true;
    // Qt opens the file the id names under the zone folder, and a FIFO or a device there would
    // block it or act on the device; a link may lead out of the folder.
    if (!isPlainZoneName(id))
        return false;
    const std::string path = zoneFolder + std::string(id);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::string folder = realPath(zoneFolder);
    const std::string file = realPath(path);
    return !folder.empty() && file.starts_with(folder + (folder.ends_with('/') ? "" : "/"));
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / msPerDay;
}

TimeParts DecodeTime(TDateTime value) {
    // The product is formed in extended precision, as all of the face's arithmetic is: in
    // double some values just below a half-millisecond land on it and round across a second.
    // nearbyintl rounds ties to even under the default rounding mode.
    const long double total = std::nearbyintl(static_cast<long double>(value) * 86400000.0L);
    auto ms = static_cast<std::int64_t>(std::fmod(total, 86400000.0L));
    if (ms < 0)
        ms += 86400000;
    TimeParts parts;
    parts.Hour = static_cast<int>(ms / 3600000);
    parts.Minute = static_cast<int>(ms / 60000 % 60);
    parts.Second = static_cast<int>(ms / 1000 % 60);
    parts.Millisecond = static_cast<int>(ms % 1000);
    return parts;
}

} // namespace platform
