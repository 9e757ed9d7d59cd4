/*
 * Finds the event mark under the pointer and words the status-bar readout for it, placing marks
 * with MarkPixel, the mapping the painter draws them with, so a mark is found where it is seen.
 */
#include "EventReadout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "EventMarksPainter.h"
#include "measure/DurationText.h"
#include "measure/IsoTime.h"

namespace {
// How far from its line the pointer still points at a mark: a one-pixel line is hard to hit.
constexpr int kReachPx = 3;

}  // namespace

int EventNearPixel(const ChartMapping& chart, const RunMarks& marks, int x) {
    if (!chart.drawn) return -1;
    int best = -1;
    int bestDistance = kReachPx + 1;
    for (std::size_t i = 0; i < marks.events.size(); ++i) {
        const int distance = std::abs(MarkPixel(chart, marks.events[i].minutes) - x);
        // With <= a tie goes to the later event: marks at columns 100 and 104 with the pointer at
        // 102 pick the one at 104.
        if (distance <= bestDistance && distance <= kReachPx) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

long long ClockTimeOfMark(long long startedUtcMs, double minutes) {
    // Minutes to milliseconds, rounded: 12.35 min adds 741000 ms.
    return startedUtcMs + std::llround(minutes * 60000.0);
}

std::string FormatEventReadout(const RunMarks::Event& event, long long startedUtcMs) {
    char head[128];
    std::snprintf(head, sizeof head, "Event at %s (elapsed %s, %.3f min): ",
                  FormatLocalTimeOfDay(ClockTimeOfMark(startedUtcMs, event.minutes)).c_str(),
                  FormatElapsedClock(event.minutes * 60.0).c_str(), event.minutes);
    return head + (event.text.empty() ? std::string("(no note)") : event.text);
}
