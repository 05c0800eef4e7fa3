#pragma once

#include <cstdint>
#include <functional>

// Days since 30 December 1899 00:00; the fraction is the time of day.
using TDateTime = double;

namespace platform {

// Milliseconds of the monotonic clock, truncated to 32 bits and read as signed, so it wraps
// as the system's tick counter does.
std::int32_t GetTickCount();

// The local date and time now.
TDateTime Now();

// Seams for tests: a replacement source, or an empty function for the real one.
void SetTickCountSource(std::function<std::int32_t()> source);
void SetNowSource(std::function<TDateTime()> source);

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
