#include "IsoTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
// Whole seconds and milliseconds, floor division so times before 1970 stay correct.
void Split(long long utcMs, std::time_t* seconds, int* ms) {
    long long s = utcMs / 1000;
    long long rest = utcMs % 1000;
    if (rest < 0) {
        rest += 1000;
        --s;
    }
    *seconds = static_cast<std::time_t>(s);
    *ms = static_cast<int>(rest);
}

std::string Format(const std::tm& t, int ms, const char* zone) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%s", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms, zone);
    return text;
}
// The calendar fields of seconds since 1970-01-01 00:00 (UTC, or local with the zone's offset
// added) for any instant, before 1970 too, which the Windows C library refuses.
std::tm CalendarOf(long long seconds) {
    using namespace std::chrono;
    const sys_seconds instant{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss time{instant - day};
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.year()) - 1900;
    fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    fields.tm_hour = static_cast<int>(time.hours().count());
    fields.tm_min = static_cast<int>(time.minutes().count());
    fields.tm_sec = static_cast<int>(time.seconds().count());
    return fields;
}

// The local calendar time of an instant, its milliseconds and the zone's offset east of UTC.
std::tm LocalTime(long long utcMs, int* ms, long* offset) {
    std::time_t seconds = 0;
    Split(utcMs, &seconds, ms);
    std::tm local{};
#ifdef _WIN32
    // Windows knows a zone's offset from 1970-01-01 in every zone only from the next day on:
    // earlier instants take that day's offset.
    const std::time_t known = seconds < 86400 ? 86400 : seconds;
    localtime_s(&local, &known);
    std::tm asUtc = local;
    *offset = static_cast<long>(_mkgmtime(&asUtc) - known);
    local = CalendarOf(static_cast<long long>(seconds) + *offset);
#else
    localtime_r(&seconds, &local);
    *offset = local.tm_gmtoff;
#endif
    return local;
}
}  // namespace

std::string FormatUtc(long long utcMs) {
    std::time_t seconds = 0;
    int ms = 0;
    Split(utcMs, &seconds, &ms);
    return Format(CalendarOf(seconds), ms, "Z");
}

std::string FormatLocal(long long utcMs) {
    int ms = 0;
    long offset = 0;  // seconds east of UTC
    const std::tm local = LocalTime(utcMs, &ms, &offset);
    const char sign = offset < 0 ? '-' : '+';
    const long magnitude = offset < 0 ? -offset : offset;
    char zone[32];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", sign, magnitude / 3600, magnitude / 60 % 60);
    return Format(local, ms, zone);
}

std::string FormatLocalTimeOfDay(long long utcMs) {
    int ms = 0;
    long offset = 0;
    const std::tm local = LocalTime(utcMs, &ms, &offset);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string FormatLocalDateTime(long long utcMs) {
    int ms = 0;
    long offset = 0;
    const std::tm t = LocalTime(utcMs, &ms, &offset);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

long LocalUtcOffsetSeconds(long long utcSeconds) {
    int ms = 0;
    long offset = 0;
    LocalTime(utcSeconds * 1000, &ms, &offset);
    return offset;
}

bool ParseUtc(const std::string& text, long long* utcMs) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &consumed) != 6 ||
        consumed != 19) {
        return false;
    }
    std::size_t i = 19;
    long long ms = 0;
    if (i < text.size() && text[i] == '.') {
        long long scale = 100;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            ms += (text[i] - '0') * scale;
            scale /= 10;
        }
    }
    if (i + 1 != text.size() || text[i] != 'Z') return false;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year},
                              std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok() || hour > 23 || minute > 59 || second > 60 || hour < 0 || minute < 0 ||
        second < 0) {
        return false;
    }
    const long long days = sys_days{date}.time_since_epoch().count();
    *utcMs = ((days * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL + ms;
    return true;
}
