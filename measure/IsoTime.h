#pragma once
// Calendar times as ISO 8601 text, for records scripts read back.

#include <string>

// "2026-12-11T03:12:09.250Z" for milliseconds since 1970-01-01 00:00 UTC.
std::string FormatUtc(long long utcMs);
// The same instant in the local time zone with its offset: "2026-12-11T04:12:09.250+01:00".
std::string FormatLocal(long long utcMs);
// Only its local time of day, to the second: "04:12:09".
std::string FormatLocalTimeOfDay(long long utcMs);
// "2026-12-11 04:12:09": the local date and time of day, to the second.
std::string FormatLocalDateTime(long long utcMs);
// Seconds east of UTC of the local time zone at an instant (seconds since 1970 UTC), by the
// system's rules, daylight-saving time included.
long LocalUtcOffsetSeconds(long long utcSeconds);
// Milliseconds since 1970 of "2026-12-11T03:12:09.250Z" (the form FormatUtc writes; the
// fraction may have any number of digits or be left out, and an offset such as "+01:00" may
// stand for the Z). False for anything else.
bool ParseUtc(const std::string& text, long long* utcMs);
