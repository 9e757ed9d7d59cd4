#pragma once
// What one tick of a run did, told as a short list of events in the order they happened.
// Every front end of a run (the window's status bar, the command line, and any other that
// watches a run) learns from the same list and only chooses its words; none decodes the
// run's internals. Plain C++.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SerialLink.h"

// One stretch of a run without its device, in clock milliseconds (and calendar time for
// the run record).
struct Outage {
    long long lostMs = 0;
    long long backMs = -1;            // -1 while the device is still gone
    std::int64_t missedReadings = 0;  // due readings that could not be taken meanwhile,
                                      // the one that found the device gone included
    long long lostUtcMs = 0;
    long long backUtcMs = -1;
};

enum class RunEventKind {
    ReadingAnswered,  // the amplifier answered: reading holds it; the sample and the line are
                      // made (see StoreFull and the file's events)
    ReadingFailed,    // a reading was due and got no valid reply; text says why
    DeviceLost,       // the port failed; the run waits for its device; text says why, outage
                      // is the one that began
    ReadingMissed,    // a reading fell due while the device was still gone; text says why it
                      // did not open, outage is the one going on
    ForeignDevice,    // another device than the run's sits at its port; text says which (told
                      // once for each device found, not at every retry)
    DeviceBack,       // the device is back and prepared; outage is the one that ended
    StoreFull,        // the sample store had no memory for the sample: the charts stop growing, the
                      // data file goes on
    LinesWaiting,     // lines wait for their data file: lines of them, text says why
    LinesCaughtUp,    // the lines that waited are written now
    RecordFailed,     // the run record could not be written; text says why
};

struct RunEvent {
    RunEventKind kind = RunEventKind::ReadingAnswered;
    std::string text;        // for a person, where the kind says so
    Outage outage;           // DeviceLost, ReadingMissed, DeviceBack
    ReadingOutcome reading;  // ReadingAnswered, ReadingFailed
    std::size_t lines = 0;   // LinesWaiting
};

struct TickReport {
    bool readingDue = false;  // a reading fell due in this tick (taken, failed or missed)
    std::vector<RunEvent> events;

    // The first event of that kind in this tick, or null.
    const RunEvent* Find(RunEventKind kind) const {
        for (const RunEvent& event : events) {
            if (event.kind == kind) return &event;
        }
        return nullptr;
    }
    bool Has(RunEventKind kind) const { return Find(kind) != nullptr; }
    RunEvent& Add(RunEventKind kind, std::string text = {}) {
        RunEvent event;
        event.kind = kind;
        event.text = std::move(text);
        events.push_back(std::move(event));
        return events.back();
    }
};
