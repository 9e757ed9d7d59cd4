#pragma once
// Reading an event mark off a chart: which mark the pointer is on and the words the status
// bar shows for it. Plain C++.

#include <string>

#include "ChartMapping.h"
#include "RunMarks.h"

// The event whose line lies within a few pixels of column x on a drawn chart (the nearest;
// the later on a tie), or -1 when none does.
int EventNearPixel(const ChartMapping& chart, const RunMarks& marks, int x);

// Calendar time of a moment minutes after a run's time zero of startedUtcMs.
long long ClockTimeOfMark(long long startedUtcMs, double minutes);

// "Event at 14:32:05 (elapsed 0:12:21, 12.350 min): added salt", the clock time local, or
// "Event at ... : (no note)" for a bare mark.
std::string FormatEventReadout(const RunMarks::Event& event, long long startedUtcMs);
