/*
 * Finds the sample nearest in time to a point on a chart and words the readout for it.
 * NearestSampleByTime bisects sorted times and scans unsorted ones. FormatSampleReadout adds the
 * elapsed clock time and, given the run's start, the local date and time.
 */
#include "SampleReadout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "measure/DurationText.h"
#include "measure/IsoTime.h"

int NearestSampleByTime(const SampleColumn& timeMinutes, int count, double minutes, bool sorted,
                        const SampleColumn& values) {
    if (count < 1 || !timeMinutes) return -1;
    // Without a values column every sample counts as known.
    const auto known = [&values](int i) { return !values || !std::isnan(values[i]); };
    if (sorted) {
        // The first sample not before minutes.
        int after = 0;
        // Lower bound: after ends at the first time not before minutes, or at count; times 0, 1, 2
        // and minutes 1.4 give after 2 and before 1, and 0.4 against 0.6 picks index 1.
        for (int end = count; after < end;) {
            const int mid = after + (end - after) / 2;
            if (timeMinutes[mid] < minutes)
                after = mid + 1;
            else
                end = mid;
        }
        int before = after - 1;
        // Outward from the pointer's time to the nearest known sample on each side.
        while (before >= 0 && !known(before)) --before;
        while (after < count && !known(after)) ++after;
        if (before < 0) return after < count ? after : -1;
        if (after >= count) return before;
        // On an equal distance, <= picks the earlier sample.
        return minutes - timeMinutes[before] <= timeMinutes[after] - minutes ? before : after;
    }
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < count; ++i) {
        if (!known(i)) continue;
        const double distance = std::fabs(timeMinutes[i] - minutes);
        // Strict < keeps the earliest of equally near samples.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::string FormatSampleReadout(ChartId chart, double timeMinutes, double value,
                                std::optional<long long> startUtcMs) {
    std::string elapsed = FormatElapsedClock(timeMinutes * 60.0);
    const double sampleMs = std::round(timeMinutes * 60000.0);
    // Skips the calendar time for a non-finite or huge time, so the conversion to long long and
    // the sum stay within range.
    if (startUtcMs && std::isfinite(sampleMs) && std::fabs(sampleMs) < 1e15) {
        elapsed += ", " + FormatLocalDateTime(*startUtcMs + static_cast<long long>(sampleMs));
    }
    char text[200];
    // snprintf cuts the text to fit 200 bytes.
    std::snprintf(text, sizeof text, "Time %.3f min (%s), %s %.6g%s", timeMinutes, elapsed.c_str(),
                  chart == ChartId::Phase ? "Phase" : "Impedance", value,
                  chart == ChartId::Phase ? "" : " Ohm");
    return text;
}
