#pragma once
// The extent of one chart's plotted values over a stretch of time: what a zoomed or panned
// chart fits its value axis to. One function, so a summary of the samples can answer it
// later without its callers changing. Plain C++.

#include "ChartNavigation.h"

struct ValueExtent {
    bool found = false;  // false: no known value lies in the stretch; lo and hi mean nothing
    double lo = 0.0;
    double hi = 0.0;
};

// The smallest and largest plotted value of chart (Impedance: log10 of the impedance when
// logImpedance) among the samples whose time lies in [t0, t1] minutes. Values that are not
// finite (unknown, or no logarithm) are passed over. With timeSorted (times never decrease)
// it bisects to the stretch and scans only it; otherwise it scans every sample.
ValueExtent ValueRangeBetween(const SampleSeries& samples, ChartId chart, bool logImpedance,
                              bool timeSorted, double t0, double t1);
