#pragma once
// The ticks an axis draws: values in the axis's plotted units, each with its label. A fixed
// array, so choosing ticks for a paint allocates nothing.

#include "graph/AxisTicks.h"

struct TickList {
    static constexpr int kCapacity = 64;
    int count = 0;
    double value[kCapacity] = {};
    char label[kCapacity][kTickLabelSize] = {};
    int length[kCapacity] = {};

    // Appends a tick whose label is text (cut to fit); false, and nothing added, when full.
    bool Add(double v, const char* text);
};

// How an axis's ticks are chosen and labelled.
enum class AxisKind {
    Linear,  // 1-2-5 steps of the plotted value, "%g" labels
    LogOhm,  // the plotted value is log10 of ohms; ticks at ohm values, labelled "500", "2k"
    Clock,   // the plotted value is minutes since a calendar start; ticks at local clock times
};

// Seconds east of UTC of the local time zone at an instant (seconds since 1970 UTC).
using ZoneOffsetFn = long (*)(long long utcSeconds);

struct AxisLabelling {
    AxisKind kind = AxisKind::Linear;
    // Clock: the calendar time of plotted value 0, and the zone the clock is read in (a null
    // zone reads UTC).
    long long clockStartUtcMs = 0;
    ZoneOffsetFn pfnZoneOffset = nullptr;
};
