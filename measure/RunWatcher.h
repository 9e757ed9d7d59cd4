#pragma once
// A front end that only watches a run: told when it begins, after each of its ticks with what
// the tick reported, and when it ends. It reads the run through its public face and can
// neither stop nor slow it: a watcher must return at once. Plain C++.

#include <cstdint>
#include <string>
#include <vector>

#include "RunRecord.h"

class MeasurementRun;
struct Readings;
struct TickReport;

class RunWatcher {
public:
    virtual ~RunWatcher() = default;
    // The run has begun and its time zero is set.
    virtual void RunBegan(const MeasurementRun& run) = 0;
    // After a tick of the run (while it measures), with the readings as the tick left them.
    virtual void Ticked(const MeasurementRun& run, const Readings& readings,
                        const TickReport& tick) = 0;
    // The run has stopped; its counts are final.
    virtual void RunEnded(const MeasurementRun& run) = 0;
    // A person has just marked the run (the mark as its record keeps it); line is the data
    // line last taken at the mark (1 is the file's first line; 0 when none was yet).
    virtual void EventMarked(const MeasurementRun& /*run*/, const RunRecord::Event& /*mark*/,
                             std::int64_t /*line*/) {}
    // What the watcher has to tell a person since the last call, oldest first.
    virtual std::vector<std::string> TakeNotices() { return {}; }
};
