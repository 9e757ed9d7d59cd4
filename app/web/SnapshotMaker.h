#pragma once
// Makes the snapshots a run publishes: from the live run after each of its ticks, or from a
// recorded run opened from its data file. The maker keeps what the ticks told that the run
// does not (the latest warnings, as the status bar keeps them) and the samples of the last
// snapshot, so samples are copied only when a reading added one.

#include <cstdint>
#include <memory>
#include <string>

#include "view/RunStatusText.h"

class MeasurementRun;
struct Readings;
struct RecordedRun;
struct SampleStore;
struct TickReport;
struct WebSnapshot;

class SnapshotMaker {
public:
    // The live run as it is after tick (an empty report for a moment without a tick, such as
    // the start or the end of a run).
    std::shared_ptr<const WebSnapshot> FromRun(const MeasurementRun& run, const Readings& readings,
                                               const SampleStore& store, const TickReport& tick);

    // Takes in a tick's warnings without making a snapshot.
    void NoteTick(const TickReport& tick);

    // A recorded run opened from dataFile; its record is read from beside it when there.
    std::shared_ptr<const WebSnapshot> FromRecordedRun(std::shared_ptr<const RecordedRun> run,
                                                       const std::string& dataFile);

private:
    // The samples a new snapshot shows: the live store's, copied into whichever of two
    // buffers no snapshot holds any more, by appending what the store gained since that
    // buffer was last filled (a whole copy only when both are still held, or for a new run),
    // so a run of millions of samples costs a reading's worth of copying per reading.
    std::shared_ptr<const RecordedRun> SamplesOf(const SampleStore& store,
                                                 const Readings& readings);

    RunWarnings m_warnings;
    std::uint64_t m_sequence = 0;
    std::shared_ptr<RecordedRun> m_buffers[2];
    int m_current = -1;  // the buffer the latest snapshot shows, -1 for none
};
