#include "Recording.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "TickSchedule.h"
#include "measure/Clock.h"
#include "measure/DurationText.h"
#include "measure/EventNote.h"
#include "measure/IsoTime.h"
#include "measure/MeasurementRun.h"
#include "measure/PortMap.h"
#include "measure/RunSummary.h"
#include "measure/RunWatcher.h"
#include "measure/StatusText.h"

namespace {
// The longest single wait: how late a stop request can be noticed while idle.
constexpr int kPollMs = 50;

// Sleeps until the next whole second of the run, calling meanwhile at every poll; false when
// a stop was requested first.
bool WaitForTick(Clock& clock, long long originMs, const std::function<bool()>& stopRequested,
                 const std::function<void()>& meanwhile) {
    const long long due = NextTickMs(clock.Milliseconds() - originMs);
    for (;;) {
        meanwhile();
        if (stopRequested()) return false;
        const long long left = due - (clock.Milliseconds() - originMs);
        if (left <= 0) return true;
        clock.Sleep(static_cast<int>(std::min<long long>(left, kPollMs)));
    }
}

// The record beside the data file is a help, not the data: a failure only warns.
void ReportRecordProblem(std::ostream& err, const std::string& problem) {
    if (!problem.empty()) err << "The run record could not be written: " << problem << std::endl;
}

// Each line is a mark of the run now, with the line as its note; err says where it went and
// the watcher is told of it.
void MarkEvents(MeasurementRun& run, const std::vector<std::string>& lines, RunWatcher* watcher,
                std::ostream& err) {
    for (const std::string& line : lines) {
        const MeasurementRun::EventStamp stamp = run.StampEvent();
        const EventNoteCheck note = CheckEventNote(line, NoteLineBreaks::Fold);
        std::string problem;
        const bool written = run.AddEvent(stamp, note.text, &problem);
        err << "Event marked " << FormatDuration(std::llround(stamp.tSeconds * 1000.0))
            << " into the run (" << FormatLocalTimeOfDay(stamp.utcMs) << ")"
            << (note.text.empty() ? std::string(", no note") : ": " + note.text)
            << (note.cut ? " (cut to its first 200 characters)" : "") << std::endl;
        if (!written) err << "The mark is not in the run record yet: " << problem << std::endl;
        if (watcher) {
            watcher->EventMarked(run, {stamp.tSeconds, stamp.utcMs, note.text}, stamp.line);
        }
    }
}

// Tells err about everything the tick reports besides the reading itself: once when the
// device goes and once when it is back (both, in that order, when it was back only briefly),
// not at every missed reading.
class WarningReporter {
public:
    WarningReporter(std::ostream& err, const std::string& file, std::string port)
        : m_err(err), m_strFile(file), m_strPort(std::move(port)) {}

    void Report(const TickReport& tick) {
        for (const RunEvent& event : tick.events) Report(event);
    }

private:
    void Report(const RunEvent& event) {
        switch (event.kind) {
            case RunEventKind::DeviceBack: {
                const Outage& ended = event.outage;
                m_err << FormatLocalTimeOfDay(ended.backUtcMs) << " " << m_strPort
                      << " is back after " << FormatDuration(ended.backMs - ended.lostMs) << "; "
                      << CountOf(ended.missedReadings, "reading", "readings")
                      << " missed. Recording goes on in " << m_strFile << "." << std::endl;
                break;
            }
            case RunEventKind::DeviceLost:
                m_err << FormatLocalTimeOfDay(event.outage.lostUtcMs) << " Lost " << m_strPort
                      << ": " << event.text
                      << ". Waiting for it to come back; readings are missed meanwhile."
                      << std::endl;
                break;
            case RunEventKind::ForeignDevice:
                m_err << "Not resuming on " << m_strPort << ": " << event.text
                      << " Still waiting for the run's own device." << std::endl;
                break;
            case RunEventKind::ReadingFailed:
                m_err << "The amplifier gave no valid reply: " << event.text << std::endl;
                break;
            case RunEventKind::LinesWaiting:
                m_err << CountOf(static_cast<std::int64_t>(event.lines), "line", "lines")
                      << " waiting to be written to the data file: " << event.text << std::endl;
                break;
            case RunEventKind::LinesCaughtUp:
                m_err << "The waiting lines are now written to " << m_strFile << "." << std::endl;
                break;
            case RunEventKind::RecordFailed: ReportRecordProblem(m_err, event.text); break;
            case RunEventKind::ReadingAnswered:   // the status line on standard output says it
            case RunEventKind::ReadingMissed:     // told once, when the device went
            case RunEventKind::StoreFull: break;  // the file is what a recording keeps
        }
    }

    std::ostream& m_err;
    const std::string& m_strFile;
    std::string m_strPort;
};

void TellNotices(RunWatcher* watcher, std::ostream& err) {
    if (!watcher) return;
    for (const std::string& notice : watcher->TakeNotices()) err << notice << std::endl;
}
}  // namespace

int RunRecording(const RecordRequest& request, const PortMap& ports, SerialPortFactory& factory,
                 Clock& clock, std::ostream& out, std::ostream& err,
                 const std::function<bool()>& stopRequested, RunWatcher* watcher,
                 const std::function<std::vector<std::string>()>& takeNotes,
                 const TickWatch& watch) {
    MeasurementState state;
    Readings readings;
    auto store = std::make_unique<SampleStore>();
    // Without a watch nothing draws the samples (the file keeps them), so a months-long run
    // holds one block; a watch (the served page) draws them all, as the window does.
    if (!watch) store->capacity = SampleStore::kBlockSamples;
    MeasurementRun run(state, readings, *store, clock, ports, factory);

    // Checked now, replaced only once the run begins: a port that cannot be opened leaves an
    // existing file (--overwrite) as it was.
    const DataFileResult chosen = run.ChooseDataFile(request.file);
    if (!chosen.ok) {
        err << "Can't create file: " << chosen.error << std::endl;
        return kExitFailure;
    }
    if (!run.BeginMeasurementOn(request.port, request.interval)) {
        switch (run.BeginError()) {
            case MeasurementRun::BeginFailure::AmplifierNotReached:
                err << "The serial port opened, but the amplifier could not be reached: ";
                break;
            case MeasurementRun::BeginFailure::FileNotCreated:
            case MeasurementRun::BeginFailure::LinesWaiting: err << "Can't create file: "; break;
            case MeasurementRun::BeginFailure::PortNotOpened:
            case MeasurementRun::BeginFailure::None: err << "Can't open serial port: "; break;
        }
        err << run.OpenError() << std::endl;
        return kExitFailure;
    }
    // The run's time zero, as the Start command sets it once the run has begun; the ticks
    // count whole seconds from here.
    run.SetTimeZero();
    ReportRecordProblem(err, run.RecordProblem());
    const long long originMs = clock.Milliseconds();
    const std::string port = PortLabel(run.PortName(), run.DevicePath());
    err << "Recording from " << port << " every " << request.interval << " s into " << request.file
        << "; Ctrl+C stops." << std::endl;
    if (watcher) watcher->RunBegan(run);

    WarningReporter warnings(err, request.file, port);
    const auto takeMarks = [&] {
        if (takeNotes) MarkEvents(run, takeNotes(), watcher, err);
    };
    if (watch) watch(run, readings, *store, TickReport());
    RunEnd why = RunEnd::Signal;
    while (WaitForTick(clock, originMs, stopRequested, takeMarks)) {
        const TickReport tick = run.OnTimer();
        if (watcher) watcher->Ticked(run, readings, tick);
        TellNotices(watcher, err);
        if (watch && (tick.readingDue || !tick.events.empty())) watch(run, readings, *store, tick);
        if (!tick.readingDue) continue;
        if (tick.Has(RunEventKind::ReadingAnswered)) out << FormatStatusLine(readings) << std::endl;
        warnings.Report(tick);
        if (request.readings > 0 && run.ReadingsTaken() >= request.readings) {
            why = RunEnd::ReadingsDone;
            break;
        }
    }

    takeMarks();  // lines that came while the last reading was taken belong to the run too
    const bool deviceGone = run.IsWaitingForDevice();
    if (deviceGone) {
        const Outage& outage = run.Outages().back();
        err << "The run ended while " << port << " was still gone; "
            << CountOf(outage.missedReadings, "reading", "readings") << " missed since it went."
            << std::endl;
    }
    run.StopMeasurement(why);  // writes what it can of the waiting lines
    if (watch) watch(run, readings, *store, TickReport());
    ReportRecordProblem(err, run.RecordProblem());
    if (watcher) watcher->RunEnded(run);
    TellNotices(watcher, err);
    err << "Run ended: " << FormatRunCounts(run) << "." << std::endl;
    const DataFile::Status& flushed = run.LastFileStatus();
    if (flushed.pending > 0) {
        err << CountOf(static_cast<std::int64_t>(flushed.pending), "line", "lines")
            << " could not be written to the data file: " << flushed.error << std::endl;
        return kExitFailure;
    }
    if (deviceGone) return kExitDeviceGone;
    if (run.ReadingsAnswered() == 0) {
        err << "The amplifier answered not one reading: check its cable, its port and its "
               "remote interface settings."
            << std::endl;
        return kExitNoReading;
    }
    return kExitSuccess;
}
