#pragma once
// A run's counts as a person reads them: what the amplifier answered and what reached the
// file, kept apart from what was only attempted. Plain C++.

#include <string>

class MeasurementRun;

// "412 readings answered, 412 lines written, 9 missed" for the current (or last) run, with
// "; 3 lines still waiting for run.txt" when lines of it wait for its file. Missed readings
// were due and not answered, whether the amplifier was silent or the device gone.
std::string FormatRunCounts(const MeasurementRun& run);
