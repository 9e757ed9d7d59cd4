#include "SnapshotMaker.h"

#include <QDateTime>

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "WebSnapshot.h"
#include "measure/IsoTime.h"
#include "measure/MeasurementRun.h"
#include "measure/RunRecord.h"
#include "measure/RunRecordReader.h"
#include "measure/RunSummary.h"
#include "measure/StatusText.h"
#include "view/RecordedRun.h"
#include "view/RunMarks.h"

namespace {
// A run record is a few kilobytes; anything far larger is not one and is not read whole.
constexpr std::streamsize kMaxRecordBytes = 1 << 20;

std::string ReadRecord(const std::string& dataFile) {
    std::ifstream in(RunRecordPath(dataFile), std::ios::binary);
    if (!in) return {};
    std::string text(static_cast<std::size_t>(kMaxRecordBytes) + 1, '\0');
    in.read(text.data(), kMaxRecordBytes + 1);
    if (in.gcount() > kMaxRecordBytes) return {};
    text.resize(static_cast<std::size_t>(in.gcount()));
    return nlohmann::json::accept(text) ? text : std::string();
}

// Equal, an unknown (NaN) value to an unknown one.
bool SameBits(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A text field of the record, or "".
std::string RecordText(const std::string& recordJson, const char* key) {
    if (recordJson.empty()) return {};
    const nlohmann::json json = nlohmann::json::parse(recordJson, nullptr, false);
    if (!json.is_object() || !json.contains(key) || !json[key].is_string()) return {};
    return json[key].get<std::string>();
}

// Whether kept holds the first samples of store (all of them, with all).
bool IsStartOf(const RecordedRun& kept, const SampleStore& store) {
    const int n = kept.Count();
    if (n > store.count) return false;
    // A new run refills the store from the start: the last sample kept tells it apart.
    return n == 0 || (SameBits(kept.timeMinutes[n - 1], store.timeMinutes[n - 1]) &&
                      SameBits(kept.impedance[n - 1], store.impedance[n - 1]));
}
}  // namespace

std::shared_ptr<const RecordedRun> SnapshotMaker::SamplesOf(const SampleStore& store,
                                                            const Readings& readings) {
    if (m_current >= 0) {
        const RecordedRun& shown = *m_buffers[m_current];
        if (shown.Count() == store.count && IsStartOf(shown, store)) return m_buffers[m_current];
    }
    const int next = m_current == 0 ? 1 : 0;
    std::shared_ptr<RecordedRun>& buffer = m_buffers[next];
    // Only this maker hands the buffers out, so once no snapshot holds one (its last holder,
    // on the server's thread, has let go) nothing can take it again while it is refilled.
    if (buffer && buffer.use_count() == 1 && IsStartOf(*buffer, store)) {
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        buffer = std::make_shared<RecordedRun>();
    }
    for (int i = buffer->Count(); i < store.count; ++i) {
        if (!AddSample(*buffer, store.timeMinutes[i], store.impedance[i], store.phase[i])) break;
    }
    buffer->last = readings;
    m_current = next;
    return buffer;
}

void SnapshotMaker::NoteTick(const TickReport& tick) { m_warnings.Update(tick); }

std::shared_ptr<const WebSnapshot> SnapshotMaker::FromRun(const MeasurementRun& run,
                                                          const Readings& readings,
                                                          const SampleStore& store,
                                                          const TickReport& tick) {
    m_warnings.Update(tick);
    auto snapshot = std::make_shared<WebSnapshot>();
    snapshot->sequence = ++m_sequence;
    const RunState state = StateOf(run, store);
    if (run.IsMeasuring()) {
        snapshot->phase = state.waitingForDevice ? WebRunPhase::Waiting : WebRunPhase::Measuring;
        snapshot->progress = FormatRunProgress(state, m_warnings);
    } else if (run.HasRun()) {
        snapshot->phase = WebRunPhase::Stopped;
        snapshot->progress = "Stopped: " + FormatRunCounts(run);
    }
    snapshot->waitingSinceUtcMs = state.waitingSinceUtcMs;
    snapshot->statusText = FormatStatusText(readings);
    snapshot->readingsTaken = run.ReadingsTaken();
    snapshot->readingsAnswered = run.ReadingsAnswered();
    snapshot->linesWritten = run.HasRun() ? run.LinesWritten() : 0;
    snapshot->linesWaiting = run.HasRun() ? run.LinesWaiting() : 0;
    snapshot->missedReadings = run.ReadingsTaken() - run.ReadingsAnswered();
    if (run.HasRun()) {
        const RunRecord& record = run.Record();
        snapshot->intervalSeconds = record.intervalSeconds;
        snapshot->started = FormatLocal(record.startedUtcMs);
        snapshot->dataFile = run.RecordFile();
        snapshot->recordJson = FormatRunRecord(record);
        snapshot->clockStartUtcMs = record.startedUtcMs;
        snapshot->events = record.events;
        // An outage still going reaches the run's now, as the window draws it.
        snapshot->marks = MarksOf(record, run.ClockUtcMs());
        for (const Outage& outage : run.Outages()) {
            snapshot->outages.push_back(
                {outage.lostUtcMs, outage.backUtcMs, outage.missedReadings});
        }
    }
    snapshot->latest = readings;
    snapshot->hasReading = run.ReadingsAnswered() > 0;
    snapshot->samples = SamplesOf(store, readings);
    return snapshot;
}

std::shared_ptr<const WebSnapshot> SnapshotMaker::FromRecordedRun(
    std::shared_ptr<const RecordedRun> run, const std::string& dataFile) {
    auto snapshot = std::make_shared<WebSnapshot>();
    snapshot->sequence = ++m_sequence;
    snapshot->phase = WebRunPhase::Stopped;
    snapshot->fromFile = true;
    snapshot->statusText = FormatStatusText(run->last);
    snapshot->progress =
        "Recorded run: " + CountOf(run->Count(), "line", "lines") + " in " + dataFile;
    snapshot->linesWritten = run->Count();
    snapshot->dataFile = dataFile;
    snapshot->recordJson = ReadRecord(dataFile);
    snapshot->latest = run->last;
    snapshot->hasReading = run->Count() > 0;
    snapshot->started = RecordText(snapshot->recordJson, "started_local");
    // The clock needs the record's own start, as the window and the plot read it.
    if (const RunStart start = ReadRunStart(dataFile); start.ok)
        snapshot->clockStartUtcMs = start.startedUtcMs;
    // The record as it is now, as recordJson is: its marks may have been edited since the
    // run was opened. The record read with the run stands in should it be unreadable now.
    RunRecord record;
    std::string error;
    const bool readNow = !dataFile.empty() && ReadRunRecord(dataFile, &record, &error);
    if (readNow || run->hasRecord) {
        const RunRecord& shown = readNow ? record : run->record;
        snapshot->events = shown.events;
        // A run recorded elsewhere may still be going: its open outage reaches the present.
        snapshot->marks = MarksOf(shown, QDateTime::currentMSecsSinceEpoch());
    }
    snapshot->samples = std::move(run);
    m_current = -1;
    return snapshot;
}
