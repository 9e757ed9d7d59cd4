/*
 * Writes instants, given as milliseconds since the Unix epoch, as ISO 8601 text in UTC or local
 * time, and reads the UTC form back. Each formatter splits the instant into whole seconds and
 * milliseconds by floor division. It then turns the seconds into calendar fields, adding the
 * zone's offset for local time, and prints them. ParseUtc does the reverse and applies any written
 * offset.
 */
#include "IsoTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
// Whole seconds and milliseconds, floor division so times before 1970 stay correct.
void Split(long long utcMs, std::time_t* seconds, int* ms) {
    // -1 ms becomes -1 s and 999 ms, not 0 s and -1 ms.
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
    // Flooring rather than truncating puts -1 s on the day before the epoch, at 23:59:59.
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
    // tm_gmtoff is the offset east of UTC in seconds, daylight saving included.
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
    // An offset of -16200 s prints as "-04:30", since 16200/3600 is 4 and 16200/60 % 60 is 30.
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
    // The offset at an instant given in whole seconds; the millisecond part is zero and unused.
    LocalTime(utcSeconds * 1000, &ms, &offset);
    return offset;
}

namespace {
bool Digits(const std::string& text, std::size_t at, std::size_t count, int* value) {
    // Bounds-checked, so a text too short for a field fails that field instead of being read past
    // its end.
    if (at + count > text.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}
}  // namespace

bool ParseUtc(const std::string& text, long long* utcMs) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The fixed layout is YYYY-MM-DDTHH:MM:SS at positions 0 to 18; the fraction and zone start at
    // 19.
    if (!Digits(text, 0, 4, &year) || text.size() < 19 || text[4] != '-' ||
        !Digits(text, 5, 2, &month) || text[7] != '-' || !Digits(text, 8, 2, &day) ||
        text[10] != 'T' || !Digits(text, 11, 2, &hour) || text[13] != ':' ||
        !Digits(text, 14, 2, &minute) || text[16] != ':' || !Digits(text, 17, 2, &second)) {
        return false;
    }
    std::size_t at = 19;
    int ms = 0;
    if (at < text.size() && text[at] == '.') {
        int scale = 100;
        ++at;
        const std::size_t first = at;
        // Digits past the third add nothing because scale has fallen to 0: ".3456" gives 345 ms.
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            ms += (text[at] - '0') * scale;
            scale /= 10;
        }
        if (at == first) return false;
    }
    long long offsetSeconds = 0;
    // A zone is required: either Z, or a sign and hh:mm taking six characters.
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int oh = 0, om = 0;
        if (!Digits(text, at + 1, 2, &oh) || at + 3 >= text.size() || text[at + 3] != ':' ||
            !Digits(text, at + 4, 2, &om)) {
            return false;
        }
        offsetSeconds = (text[at] == '-' ? -1 : 1) * (oh * 3600LL + om * 60LL);
        at += 6;
    } else {
        return false;
    }
    // Second 60 passes, and its value counts as the first second of the next minute.
    if (at != text.size() || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 60) {
        return false;
    }
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                              std::chrono::day{unsigned(day)}};
    // Rejects a day past its month's length, leap years included, which the range test above lets
    // through.
    if (!date.ok()) return false;
    const long long days = sys_days{date}.time_since_epoch().count();
    *utcMs = ((days * 86400 + hour * 3600LL + minute * 60LL + second) - offsetSeconds) * 1000 + ms;
    return true;
}
