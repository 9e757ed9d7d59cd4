/*
 * Turns milliseconds or seconds into short status-line text with at most two units, dropping the
 * smaller unit when it is zero.
 */
#include "DurationText.h"

#include <cmath>
#include <cstdio>

namespace {
std::string Part(long long n, const char* unit) { return std::to_string(n) + " " + unit; }

// The larger unit, and the smaller one unless it is zero.
std::string Pair(long long big, const char* bigUnit, long long small, const char* smallUnit) {
    return small == 0 ? Part(big, bigUnit) : Part(big, bigUnit) + " " + Part(small, smallUnit);
}
}  // namespace

std::string FormatDuration(long long ms) {
    // Rounds down: 192000 ms is 192 s, "3 min 12 s"; 7500 s gives "2 h 5 min", and its seconds are
    // dropped.
    const long long s = ms < 0 ? 0 : ms / 1000;
    if (s < 60) return Part(s, "s");
    if (s < 3600) return Pair(s / 60, "min", s % 60, "s");
    if (s < 86400) return Pair(s / 3600, "h", s / 60 % 60, "min");
    return Pair(s / 86400, "d", s / 3600 % 24, "h");
}

std::string FormatElapsedClock(double seconds) {
    const double rounded = std::round(seconds);
    if (!std::isfinite(rounded) || std::fabs(rounded) > 1e15) return "?";
    const long long whole = std::llround(std::fabs(rounded));
    char text[48];
    // -0.4 s rounds to negative zero, which is not below 0, so the result is "0:00:00" without a
    // sign.
    std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", rounded < 0 ? "-" : "", whole / 3600,
                  whole / 60 % 60, whole % 60);
    return text;
}
