#pragma once
// What the web page and its routes know of a run: one immutable picture of it, made by the
// run's side after each tick and read by the server's thread. Nothing here points into the
// run, so a client can neither see the run change under it nor slow it down. Only the
// chart pictures are added later, each rendered once per snapshot and size (ChartCache).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChartCache.h"
#include "measure/MeasurementState.h"
#include "measure/RunRecord.h"
#include "view/RunMarks.h"

struct RecordedRun;

enum class WebRunPhase {
    Idle,       // no run yet
    Measuring,  // a run goes on
    Waiting,    // a run goes on, waiting for its device since waitingSinceUtcMs
    Stopped,    // the last run ended, or a recorded run opened from its file
};

struct WebOutage {
    long long lostUtcMs = 0;
    long long backUtcMs = -1;  // -1 while the device is still gone
    std::int64_t missedReadings = 0;
};

struct WebSnapshot {
    std::uint64_t sequence = 0;  // grows with every snapshot published
    WebRunPhase phase = WebRunPhase::Idle;
    bool fromFile = false;  // a recorded run opened from its data file, not a live one
    long long waitingSinceUtcMs = 0;
    std::string statusText;  // the two-line text above the charts
    std::string progress;    // what the status bar says
    std::int64_t readingsTaken = 0;
    std::int64_t readingsAnswered = 0;
    std::int64_t linesWritten = 0;
    std::int64_t linesWaiting = 0;
    std::int64_t missedReadings = 0;  // due and not answered, whatever the reason
    int intervalSeconds = 0;
    std::string started;   // the run's time zero, local clock time with offset ("" unknown)
    std::string dataFile;  // path of the run's data file ("" when none)
    std::vector<WebOutage> outages;
    Readings latest;  // NaN: not measured yet
    bool hasReading = false;
    std::string recordJson;  // the run record as written beside the data file ("" if none)
    // The run's calendar start, which a clock-time axis counts from; -1 when not known (no
    // run, or a recorded run without a readable record).
    long long clockStartUtcMs = -1;
    // The events marked in the run, in time order, and what the charts draw besides the
    // samples (the same events, and the outages up to the moment of the snapshot).
    std::vector<RunRecord::Event> events;
    RunMarks marks;
    // The charts' samples; never null.
    std::shared_ptr<const RecordedRun> samples;

    mutable ChartCache charts;
};

// The snapshot a server shows before any run has published one.
std::shared_ptr<const WebSnapshot> EmptySnapshot();
