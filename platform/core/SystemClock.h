#pragma once

#include "platform/core/Services.h"

#include <cstdint>
#include <string>
#include <string_view>

class QTimeZone;

namespace platform {

// The installed services' tick counter and local time.
std::int32_t GetTickCount();
TDateTime Now();
// Milliseconds since 1970 UTC by the installed services' real-time clock.
std::int64_t RealTime();
// The wall date and time in a zone, from the installed services' real-time clock.
TDateTime NowIn(const QTimeZone& zone);

// The system's own: milliseconds of the monotonic clock, truncated to 32 bits and read as
// signed, so it wraps as the system's tick counter does; and the local date and time.
std::int32_t SystemTickCount();
TDateTime SystemNow();
std::int64_t SystemRealTime();

// The wall date and time in a zone at a moment given in milliseconds since 1970 UTC.
TDateTime ZoneDateTime(std::int64_t realTime, const QTimeZone& zone);

// The system's folder of zone files, where Qt reads a zone's rules from.
inline constexpr const char* SystemZoneFolder = "/usr/share/zoneinfo/";

// Whether a zone id can be handed to QTimeZone without anything but a zone file being opened:
// an id that Qt lists, or one of the plain form (parts of letters, digits, "_", "-" and "+",
// joined by single "/") whose file in the zone folder (ending in "/") is a regular file
// inside it. Opens nothing itself.
bool IsZoneFileId(std::string_view id, const std::string& zoneFolder = SystemZoneFolder);

// Builds a date-time with day count 0 from a time of day.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);

struct TimeParts {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// Splits a date-time into its time of day: whole milliseconds to the nearest (ties to even),
// modulo one day.
TimeParts DecodeTime(TDateTime value);

} // namespace platform
