#include "ValueRangeBetween.h"

#include <algorithm>
#include <cmath>

ValueExtent ValueRangeBetween(const SampleSeries& samples, ChartId chart, bool logImpedance,
                              bool timeSorted, double t0, double t1) {
    ValueExtent extent;
    const double* times = samples.timeMinutes;
    const double* values = chart == ChartId::Phase ? samples.phase : samples.impedance;
    if (samples.count < 1 || !times || !values || !(t0 <= t1)) return extent;
    const bool logarithm = chart == ChartId::Impedance && logImpedance;
    int begin = 0;
    int end = samples.count;
    if (timeSorted) {
        begin = static_cast<int>(std::lower_bound(times, times + end, t0) - times);
        end = static_cast<int>(std::upper_bound(times + begin, times + end, t1) - times);
    }
    for (int i = begin; i < end; ++i) {
        if (!(times[i] >= t0 && times[i] <= t1)) continue;
        const double v = logarithm ? std::log10(values[i]) : values[i];
        if (!std::isfinite(v)) continue;
        extent.lo = extent.found ? std::min(extent.lo, v) : v;
        extent.hi = extent.found ? std::max(extent.hi, v) : v;
        extent.found = true;
    }
    return extent;
}
