/*
 * Scans the samples whose time lies in [t0, t1] for the smallest and largest finite plotted value
 * of one chart. When times are sorted, two bisections first narrow the scan to that stretch.
 */
#include "ValueRangeBetween.h"

#include <algorithm>
#include <cmath>

ValueExtent ValueRangeBetween(const SampleSeries& samples, ChartId chart, bool logImpedance,
                              bool timeSorted, double t0, double t1) {
    ValueExtent extent;
    const SampleColumn& times = samples.timeMinutes;
    const SampleColumn& values = chart == ChartId::Phase ? samples.phase : samples.impedance;
    // No samples, a missing column, or t0 after t1 (or either NaN) leaves found false.
    if (samples.count < 1 || !times || !values || !(t0 <= t1)) return extent;
    const bool logarithm = chart == ChartId::Impedance && logImpedance;
    // The first index in [lo, hi) whose time passes the test, the times rising.
    const auto firstWhere = [&times](int lo, int hi, auto passes) {
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (passes(times[mid])) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    };
    int begin = 0;
    int end = samples.count;
    if (timeSorted) {
        // begin is the first time not below t0, and end the first time above t1. For times 0, 1,
        // 2, 3 with t0=1 and t1=2, this gives begin 1 and end 3.
        begin = firstWhere(0, end, [t0](double t) { return !(t < t0); });
        end = firstWhere(begin, end, [t1](double t) { return t1 < t; });
    }
    for (int i = begin; i < end; ++i) {
        // The test still runs on each sample, since the unsorted path scans every sample and a NaN
        // time fails it.
        if (!(times[i] >= t0 && times[i] <= t1)) continue;
        const double v = logarithm ? std::log10(values[i]) : values[i];
        if (!std::isfinite(v)) continue;
        extent.lo = extent.found ? std::min(extent.lo, v) : v;
        extent.hi = extent.found ? std::max(extent.hi, v) : v;
        extent.found = true;
    }
    return extent;
}
