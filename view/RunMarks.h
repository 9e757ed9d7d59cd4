#pragma once
// What the charts draw besides the samples: the events marked during a run, at their
// times, and the outages of its device as spans of time. In minutes from the run's time
// zero, as the charts' time axis counts. Plain C++.

#include <string>
#include <vector>

#include "measure/RunRecord.h"

struct RunMarks {
    struct Event {
        double minutes = 0.0;
        std::string text;  // UTF-8, one line; may be empty (a bare mark)
        long long utcMs = 0;
    };
    struct Band {
        double fromMinutes = 0.0;
        double toMinutes = 0.0;
    };
    std::vector<Event> events;  // in time order
    std::vector<Band> outages;
    long long startedUtcMs = 0;  // the run's time zero in calendar time

    bool Empty() const { return events.empty() && outages.empty(); }
};

// The marks of a record. An outage still going ends at nowUtcMs, or at the run's end when
// the run ended while its device was gone.
RunMarks MarksOf(const RunRecord& record, long long nowUtcMs);
