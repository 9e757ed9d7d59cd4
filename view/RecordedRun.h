#pragma once
// A recorded run as the charts show it: one sample per line of its data file, however many
// the file holds, and the values of its last line for the status text. Its samples are held
// as a live run holds its own (a sample store), so both are drawn the same way. Plain C++.

#include <memory>
#include <string>
#include <vector>

#include "MeasurementPainter.h"
#include "measure/DataFileReader.h"
#include "measure/MeasurementState.h"
#include "measure/RunRecord.h"
#include "measure/SampleStore.h"

// timeMinutes: column 1 (s) times kMinutesPerSecond, as a run stores it; impedance: column
// 6, ohm; phase: column 7. timeSorted holds for every file a run writes.
struct RecordedRun : SampleStore {
    Readings last;  // the last line: what the status text shows after the run
    // The run record beside the data file, when there is a readable one: its start, outages
    // and event marks. A data file without one is still a run, drawn without marks.
    RunRecord record;
    bool hasRecord = false;

    int Count() const { return count; }
};

SampleSeries SeriesOf(const RecordedRun& run);

struct RecordedRunLoad {
    std::shared_ptr<const RecordedRun> run;  // null when the file was refused
    long errorLine = 0;       // 1-based line of the first fault, 0 for the whole file
    std::string error;        // for a person: "line 3: ..." or the system's reason
    bool readFailed = false;  // not opened or not read: error is the system's reason
};

// Reads the data file at path, and its run record when there is one. Refuses what DataFileReader
// refuses, a file of more lines than a chart can count (2^31 - 1), and one too large for the memory
// there is.
RecordedRunLoad LoadRecordedRun(const std::string& path);

// The same from rows already read.
RecordedRun RecordedRunFromRows(const std::vector<DataRow>& rows);
