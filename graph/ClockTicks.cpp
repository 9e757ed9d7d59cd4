#include "graph/ClockTicks.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {
constexpr long long kDay = 86400;
constexpr long long kWeek = 7 * kDay;
constexpr long long kSteps[] = {1,     2,    5,        10,    15,        30,       60,    120,
                                300,   600,  900,      1800,  3600,      7200,     10800, 21600,
                                43200, kDay, 2 * kDay, kWeek, 2 * kWeek, 4 * kWeek};
constexpr int kStepCount = static_cast<int>(sizeof kSteps / sizeof kSteps[0]);
constexpr double kMaxNaturalSteps = 7.5;
// Instants within about 30 million years of 1970: far inside every calendar computation.
constexpr double kMaxSeconds = 1e15;
// 1970-01-05 was a Monday: weeks run from there.
constexpr long long kFirstMonday = 4 * kDay;

long long FloorDiv(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

struct Zone {
    ZoneOffsetFn pfn;
    long Offset(long long u) const { return pfn ? pfn(u) : 0; }
    long long Local(long long u) const { return u + Offset(u); }
    // The first instant at or after u whose local reading is anchor plus a multiple of step.
    // An offset that changes in between moves the reading; a few rounds settle it.
    long long AlignUp(long long u, long long step, long long anchor) const {
        for (int round = 0; round < 4; ++round) {
            const long long local = Local(u);
            const long long target = CeilDiv(local - anchor, step) * step + anchor;
            if (target == local) return u;
            u += target - local;
        }
        return u;
    }
    // The instant at which the local clock reads local, or near it where it never does.
    long long FromLocal(long long local) const {
        long long u = local - Offset(local);
        for (int round = 0; round < 3 && Local(u) != local; ++round) u = local - Offset(u);
        return u;
    }
};

double MinutesOf(long long u, long long startUtcMs) {
    return (static_cast<double>(u) * 1000.0 - static_cast<double>(startUtcMs)) / 60000.0;
}

void AddTick(TickList& ticks, const Zone& zone, long long u, long long step, long long startMs) {
    char text[kTickLabelSize];
    FormatClockLabel(text, zone.Local(u), step);
    ticks.Add(MinutesOf(u, startMs), text);
}
}  // namespace

int FormatClockLabel(char (&szLabel)[kTickLabelSize], long long localSeconds,
                     long long stepSeconds) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long long day = FloorDiv(localSeconds, kDay);
    const long long second = localSeconds - day * kDay;
    int n = 0;
    if (second == 0 || stepSeconds >= kDay) {
        using namespace std::chrono;
        const year_month_day date{sys_days{days{day}}};
        const unsigned month = static_cast<unsigned>(date.month());
        n = std::snprintf(szLabel, kTickLabelSize, "%s %u", kMonths[(month + 11) % 12],
                          static_cast<unsigned>(date.day()));
    } else if (stepSeconds < 60) {
        n = std::snprintf(szLabel, kTickLabelSize, "%02lld:%02lld:%02lld", second / 3600,
                          second / 60 % 60, second % 60);
    } else {
        n = std::snprintf(szLabel, kTickLabelSize, "%02lld:%02lld", second / 3600,
                          second / 60 % 60);
    }
    return n;
}

bool ClockTicks(double loMinutes, double hiMinutes, const AxisLabelling& axis, int level,
                TickList& ticks) {
    ticks.count = 0;
    const double start = static_cast<double>(axis.clockStartUtcMs) / 1000.0;
    const double loSeconds = start + loMinutes * 60.0;
    const double hiSeconds = start + hiMinutes * 60.0;
    if (!(std::fabs(loSeconds) < kMaxSeconds) || !(std::fabs(hiSeconds) < kMaxSeconds) ||
        !(loMinutes < hiMinutes) || level < 0) {
        return false;
    }
    int index = 0;
    const double span = hiSeconds - loSeconds;
    while (index < kStepCount - 1 && span / static_cast<double>(kSteps[index]) > kMaxNaturalSteps)
        ++index;
    index += level;
    if (index >= kStepCount) return false;
    const long long step = kSteps[index];
    const Zone zone{axis.pfnZoneOffset};
    const long long first = static_cast<long long>(std::ceil(loSeconds));
    const long long last = static_cast<long long>(std::floor(hiSeconds));

    if (step <= 3600) {
        // Steps that divide an hour: a change of offset by whole hours keeps the ticks on the
        // step, so they simply continue in real time.
        long long u = zone.AlignUp(first, step, 0);
        for (int n = 0; n < kMaxTicks && u <= last && ticks.count < TickList::kCapacity; ++n) {
            AddTick(ticks, zone, u, step, axis.clockStartUtcMs);
            u = zone.AlignUp(u + step, step, 0);
        }
    } else {
        // Longer steps count on the local calendar: hours of the day, midnights, Mondays.
        const long long anchor = step >= kWeek ? kFirstMonday : 0;
        long long local = CeilDiv(zone.Local(first) - anchor, step) * step + anchor;
        long long previous = first - 1;
        for (int n = 0; n < kMaxTicks && ticks.count < TickList::kCapacity; ++n, local += step) {
            const long long u = zone.FromLocal(local);
            if (u > last) break;
            if (u < first || u <= previous) continue;
            AddTick(ticks, zone, u, step, axis.clockStartUtcMs);
            previous = u;
        }
    }
    return ticks.count > 0;
}
