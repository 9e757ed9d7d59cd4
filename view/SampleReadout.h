#pragma once
// Reading a value off a chart: the sample nearest in time to the pointer and the words the
// status bar shows for it. Plain C++.

#include <optional>
#include <string>

#include "ChartNavigation.h"
#include "measure/SampleColumn.h"

// Index of the sample whose time is nearest to minutes (the earlier one on a tie), or -1
// without samples. With sorted (times never decrease) it bisects, so a look-up costs
// about 20 steps even for a week of readings; otherwise it compares every sample. Given
// values, a sample whose value is unknown (NaN: not measured yet) is passed over, as the
// charts pass over it; -1 when no sample is known.
int NearestSampleByTime(const SampleColumn& timeMinutes, int count, double minutes, bool sorted,
                        const SampleColumn& values = {});

// "Time 12.350 min (0:12:21), Impedance 25000 Ohm" for the impedance chart and
// "Time 12.350 min (0:12:21), Phase 27.75" for the phase chart: the time in minutes and as
// hours:minutes:seconds since the start of the run, the value with six significant digits.
// Given the run's calendar start (milliseconds since 1970 UTC), the local date and clock
// time of the sample follow the elapsed time: "(0:12:21, 2026-12-11 14:03:21)".
std::string FormatSampleReadout(ChartId chart, double timeMinutes, double value,
                                std::optional<long long> startUtcMs = std::nullopt);
