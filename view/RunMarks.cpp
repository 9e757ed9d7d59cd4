/*
 * Turns a run record into chart marks: event times from seconds, and outage spans from calendar
 * milliseconds relative to the run's start, both into minutes.
 */
#include "RunMarks.h"

namespace {
constexpr double kMinutesPerMs = 1.0 / 60000.0;
}

RunMarks MarksOf(const RunRecord& record, long long nowUtcMs) {
    RunMarks marks;
    marks.startedUtcMs = record.startedUtcMs;
    marks.events.reserve(record.events.size());
    for (const RunRecord::Event& event : record.events) {
        marks.events.push_back({event.tSeconds / 60.0, event.text, event.utcMs});
    }
    for (const RunRecord::Outage& outage : record.outages) {
        long long back = outage.backUtcMs;
        // An open outage (negative backUtcMs) ends at the run's end, or at now; lost 60000 ms
        // after start with now at 180000 gives minutes 1 to 3.
        if (back < 0) back = record.endedUtcMs >= 0 ? record.endedUtcMs : nowUtcMs;
        // Keeps a band from running backwards.
        if (back < outage.lostUtcMs) back = outage.lostUtcMs;
        marks.outages.push_back(
            {static_cast<double>(outage.lostUtcMs - record.startedUtcMs) * kMinutesPerMs,
             static_cast<double>(back - record.startedUtcMs) * kMinutesPerMs});
    }
    return marks;
}
