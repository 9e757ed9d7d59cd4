/*
 * Loads a data file's rows into a RecordedRun, whose sample store the charts draw, and then reads
 * the run record beside the file. ColumnSink turns each row into one sample through AddSample, and
 * Finish turns the last accepted row into the status readings. LoadRecordedRun sorts refusals into
 * two kinds by whether the count reached the store's cap. RecordedRunFromRows runs the same sink
 * over rows already in memory.
 */
#include "RecordedRun.h"

#include <new>

#include "measure/DataLine.h"
#include "measure/RunRecordReader.h"

namespace {

class ColumnSink final : public DataRowSink {
public:
    explicit ColumnSink(RecordedRun& run) : m_run(run) {}

    void AddRow(const DataRow& row) override {
        // After one refusal, later rows are dropped, so the store holds an unbroken start of the
        // file and count stays where the refusal happened.
        if (m_bRefused) return;
        const DataLine line = DataLine::FromRow(row);
        if (!AddSample(m_run, line.elapsedSeconds * kMinutesPerSecond, line.impedance,
                       line.impedancePhase)) {
            m_bRefused = true;
            return;
        }
        // Only accepted rows are kept here, so Finish reports the last sample the charts actually
        // hold.
        m_lastRow = row;
    }

    // The readings a run leaves after writing the last row.
    void Finish() {
        // Without samples, last keeps its default readings rather than those of an empty row.
        if (m_run.count == 0) return;
        m_run.last = DataLine::FromRow(m_lastRow).ToReadings();
    }

    bool Refused() const { return m_bRefused; }
    // A refusal at kMaxSamples counts as too many readings; any other refusal is reported by the
    // caller as a lack of memory.
    bool TooMany() const { return m_bRefused && m_run.count >= SampleStore::kMaxSamples; }

private:
    RecordedRun& m_run;
    DataRow m_lastRow{};
    bool m_bRefused = false;
};

}  // namespace

SampleSeries SeriesOf(const RecordedRun& run) {
    return SeriesOf(static_cast<const SampleStore&>(run));
}

RecordedRunLoad LoadRecordedRun(const std::string& path) {
    RecordedRunLoad load;
    try {
        auto run = std::make_shared<RecordedRun>();
        ColumnSink sink(*run);
        const DataFileScan scan = ScanDataFile(path, sink);
        if (!scan.ok) {
            load.errorLine = scan.errorLine;
            load.error = scan.error;
            load.readFailed = scan.readFailed;
            return load;
        }
        // Checked before Refused, which is also true in this case.
        if (sink.TooMany()) {
            load.error = "the file holds more than " + std::to_string(SampleStore::kMaxSamples) +
                         " readings, more than a chart can show";
            return load;
        }
        if (sink.Refused()) {
            load.error = "there is not enough memory to hold its " + std::to_string(run->count) +
                         "+ readings";
            return load;
        }
        sink.Finish();
        std::string ignored;  // without a record the run is drawn without marks
        // A missing or unreadable record is not an error: hasRecord stays false and its reason is
        // dropped.
        run->hasRecord = ReadRunRecord(path, &run->record, &ignored);
        load.run = std::move(run);
    } catch (const std::bad_alloc&) {
        // Any allocation failure while scanning leaves load.run null.
        load.error = "there is not enough memory to read it";
    }
    return load;
}

RecordedRun RecordedRunFromRows(const std::vector<DataRow>& rows) {
    RecordedRun run;
    ColumnSink sink(run);
    for (const DataRow& row : rows) sink.AddRow(row);
    sink.Finish();
    return run;
}
