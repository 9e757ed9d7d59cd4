#include "MeasurementRun.h"

#include <cmath>
#include <limits>
#include <string>

#include "Clock.h"
#include "DataLine.h"
#include "PortMap.h"
#include "RunRecordReader.h"
#include "VarkelVersion.h"

namespace {
constexpr double kCurrentFloor = 1e-6;  // A
constexpr int kSettlingMs = 300;
// A quantity not measured in this run, or not since its device came back.
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

const char* EndReasonText(RunEnd why) {
    switch (why) {
        case RunEnd::Signal: return "signal";
        case RunEnd::ReadingsDone: return "readings done";
        case RunEnd::WindowClosed: return "window closed";
        case RunEnd::Stopped: break;
    }
    return "stopped";
}
}  // namespace

MeasurementRun::MeasurementRun(MeasurementState& state, Readings& readings, SampleStore& store,
                               Clock& clock, const PortMap& ports, SerialPortFactory& factory)
    : m_state(state),
      m_readings(readings),
      m_store(store),
      m_clock(clock),
      m_link(state, clock, ports, factory) {}

DataFileResult MeasurementRun::ChooseDataFile(const std::string& path) {
    m_strDataFile = path;
    return m_dataFile.Check(path.c_str());
}

bool MeasurementRun::BeginMeasurement(int nPort, int nInterval) {
    return BeginMeasurementOn("COM" + std::to_string(nPort + 1), nInterval);
}

bool MeasurementRun::OpenPort(const std::string& portName) {
    ClosePort();
    m_state.port = m_link.OpenPort(portName.c_str());
    return m_state.port != nullptr;
}

bool MeasurementRun::PreparePort(std::string* problem) {
    std::string refused;
    if (!m_link.ConfigurePort(&refused)) {
        *problem = "the port refused 19,200 bit/s, 8 data bits, no parity, 2 stop bits: " + refused;
        return false;
    }
    m_link.WaitMilliseconds(kSettlingMs);
    m_link.DiscardInput();
    if (m_link.WriteString("LOCL 1\r") == SerialWrite::Written) return true;
    *problem = "\"LOCL 1\" could not be sent: " + m_link.PortErrorText();
    return false;
}

bool MeasurementRun::BeginMeasurementOn(const std::string& portName, int nInterval) {
    StopMeasurement();  // never two ports at once
    m_strOpenError.clear();
    m_beginFailure = BeginFailure::None;
    if (!OpenPort(portName)) {
        m_strOpenError = m_link.OpenError();
        m_beginFailure = BeginFailure::PortNotOpened;
        return false;
    }
    // The amplifier is reached before anything of the previous run is touched, so a Start
    // that fails leaves its charts, counts, interval and data file as they were.
    if (!PreparePort(&m_strOpenError)) {
        m_beginFailure = BeginFailure::AmplifierNotReached;
        ClosePort();
        return false;
    }
    // Only now is a file of that name replaced, and the record that described it removed:
    // a record beside the emptied file would describe lines that are gone.
    if (!m_strDataFile.empty()) {
        const DataFileResult created = m_dataFile.Create(m_strDataFile.c_str());
        if (!created.ok) {
            m_strOpenError = created.error;
            m_beginFailure =
                created.linesWaiting ? BeginFailure::LinesWaiting : BeginFailure::FileNotCreated;
            m_link.WriteString("LOCL 0\r");
            ClosePort();
            return false;
        }
        RemoveRunRecord(m_strDataFile);
    }
    m_strPortName = portName;
    m_strDevice = m_link.Device();
    // Noted now, so that after a dropout the run resumes only on this very device.
    m_deviceIdentity = m_link.IdentifyDevice();
    m_state.ticksPerReading = nInterval;
    ClearSamples(m_store);
    m_state.tickCount = 0;
    // ConfigurePort leaves DTR low, which selects the voltage: the first reading must
    // expect the voltage whatever the previous run ended on.
    m_state.currentNext = false;
    m_state.measuring = 1;
    m_bWaitingForDevice = false;
    m_outages.clear();
    m_nReadingsTaken = 0;
    m_nReadingsAnswered = 0;
    m_bHasRun = true;
    ++m_nRunNumber;
    ForgetQuantities();
    m_record = RunRecord();
    m_strRecordFile = m_strDataFile;
    m_record.programVersion = kVarkelVersion;
    m_record.port = m_strPortName;
    m_record.device = m_strDevice;
    m_record.deviceIdentity =
        m_deviceIdentity.Identifies() ? m_deviceIdentity.Describe() : std::string();
    m_record.intervalSeconds = nInterval;
    m_record.simulated = m_strDevice == PortMap::kSimulated;
    SetTimeZero();  // writes the record
    return true;
}

TickReport MeasurementRun::OnTimer() {
    TickReport report;
    if (!m_state.measuring) {
        // Lines of a run that has ended keep being tried, once a second, until written; its
        // record learns when the last of them is.
        if (m_dataFile.Pending() > 0) {
            const bool recordedRunWaited = m_dataFile.PendingFor(m_strRecordFile) > 0;
            NoteFile(report, m_dataFile.Flush());
            if (recordedRunWaited && m_dataFile.PendingFor(m_strRecordFile) == 0) {
                WriteRecord(&report);
            }
        }
        return report;
    }
    if (++m_state.tickCount < m_state.ticksPerReading) return report;
    m_state.tickCount = 0;

    report.readingDue = true;
    ++m_nReadingsTaken;
    bool deviceChanged = false;
    if (m_bWaitingForDevice) {
        std::string problem;
        if (!Reconnect(report, &problem)) {
            ++m_outages.back().missedReadings;
            report.Add(RunEventKind::ReadingMissed, problem).outage = m_outages.back();
            NoteFile(report, m_dataFile.Flush());
            if (m_pfnRequestRepaint) m_pfnRequestRepaint();
            return report;
        }
        deviceChanged = true;
    }

    const ReadingOutcome reading = m_link.MeasureQuantity();
    if (reading.switched) m_state.currentNext = !m_state.currentNext;
    if (reading.portFailed) {
        // Nothing from this attempt is recorded; the run waits for the device.
        EnterWaiting(report, reading.problem);
        deviceChanged = true;
        NoteFile(report, m_dataFile.Flush());
    } else if (reading.Valid()) {
        ++m_nReadingsAnswered;
        ApplyReading(reading);
        RecordReading(report, reading);
    } else {
        // No number came back: no sample and no line are made up from stale values, but
        // lines still waiting for the file get another chance.
        report.Add(RunEventKind::ReadingFailed, reading.problem).reading = reading;
        NoteFile(report, m_dataFile.Flush());
    }
    // Once a tick, however the device went and came in it.
    if (deviceChanged) WriteRecord(&report);
    if (m_pfnRequestRepaint) m_pfnRequestRepaint();
    return report;
}

void MeasurementRun::ForgetQuantities() {
    Readings& r = m_readings;
    r.voltage = r.voltagePhase = r.current = r.currentPhase = kUnknown;
    r.impedance = r.impedancePhase = kUnknown;
}

void MeasurementRun::ApplyReading(const ReadingOutcome& reading) {
    Readings& r = m_readings;
    r.elapsedSeconds = reading.elapsedSeconds;
    if (reading.quantity == Quantity::Voltage) {
        r.voltage = reading.amplitude;
        r.voltagePhase = reading.phase;
    } else {
        // The floor holds for measured currents; a reply is never NaN (ParseReplyNumber).
        r.current = reading.amplitude >= kCurrentFloor ? reading.amplitude : kCurrentFloor;
        r.currentPhase = reading.phase;
    }
    // An unknown quantity (NaN) makes the impedance unknown too: NaN carries through.
    r.impedance = r.voltage / r.current;
    r.impedancePhase = r.voltagePhase - r.currentPhase;
}

void MeasurementRun::RecordReading(TickReport& report, const ReadingOutcome& reading) {
    const Readings& r = m_readings;
    report.Add(RunEventKind::ReadingAnswered).reading = reading;
    if (!AddSample(m_store, r.elapsedSeconds * kMinutesPerSecond, r.impedance, r.impedancePhase)) {
        report.Add(RunEventKind::StoreFull);
    }
    NoteFile(report, m_dataFile.AppendLine(m_strDataFile.c_str(), DataLine::Of(r)));
}

void MeasurementRun::NoteFile(TickReport& report, const DataFile::Status& status) {
    const std::size_t waitedBefore = m_lastFileStatus.pending;
    m_lastFileStatus = status;
    if (status.pending > 0) {
        report.Add(RunEventKind::LinesWaiting, status.error).lines = status.pending;
    } else if (waitedBefore > 0) {
        report.Add(RunEventKind::LinesCaughtUp);
    }
}

void MeasurementRun::EnterWaiting(TickReport& report, const std::string& why) {
    ClosePort();
    m_bWaitingForDevice = true;
    m_strForeignDevice.clear();
    Outage outage;
    outage.lostMs = m_clock.Milliseconds();
    outage.lostUtcMs = m_clock.UtcMilliseconds();
    outage.missedReadings = 1;
    m_outages.push_back(outage);
    report.Add(RunEventKind::DeviceLost, why).outage = outage;
}

bool MeasurementRun::Reconnect(TickReport& report, std::string* problem) {
    if (!OpenPort(m_strPortName)) {
        *problem = m_link.OpenError();
        return false;
    }
    // Nothing is sent before the device is known to be the run's own: after a hub reset the
    // path may lead to another setup's adapter, whose readings must not enter this file.
    const DeviceIdentity found = m_link.IdentifyDevice();
    if (!IsSameDevice(m_deviceIdentity, found, problem)) {
        ClosePort();
        // Right after a device appears the system may not have described it yet; it is told
        // only once it says who it is, and once for each device found, not at every retry.
        const bool described = found.Identifies() || !found.vendorProduct.empty();
        if (described && *problem != m_strForeignDevice) {
            m_strForeignDevice = *problem;
            report.Add(RunEventKind::ForeignDevice, *problem);
        }
        return false;
    }
    const long long openedMs = m_clock.Milliseconds();
    const long long openedUtcMs = m_clock.UtcMilliseconds();
    if (!PreparePort(problem)) {
        ClosePort();
        return false;
    }
    // As at the start: DTR is low again, so the next reading is the voltage, and nothing
    // measured before the outage is paired with what is measured after it.
    m_state.currentNext = false;
    ForgetQuantities();
    m_bWaitingForDevice = false;
    m_strForeignDevice.clear();
    Outage& outage = m_outages.back();
    outage.backMs = openedMs;
    outage.backUtcMs = openedUtcMs;
    report.Add(RunEventKind::DeviceBack).outage = outage;
    return true;
}

void MeasurementRun::ClosePort() {
    if (m_state.port) m_state.port->Close();
    m_state.port.reset();
}

void MeasurementRun::EndRun(RunEnd why) {
    ClosePort();
    m_state.measuring = 0;
    m_lastFileStatus = m_dataFile.Flush();
    m_dataFile.Release();
    m_record.endedUtcMs = m_clock.UtcMilliseconds();
    m_record.endReason = m_bWaitingForDevice ? "device gone" : EndReasonText(why);
    m_bWaitingForDevice = false;
    WriteRecord();
}

void MeasurementRun::StopMeasurement(RunEnd why) {
    if (!m_state.measuring) return;
    // With the device gone there is nothing to release from remote control.
    if (m_state.port) m_link.WriteString("LOCL 0\r");
    EndRun(why);
}

void MeasurementRun::SetTimeZero() {
    m_state.startTime = m_clock.Milliseconds() * kSecondsPerMillisecond;
    // While idle the record still describes the last run, whose start has not moved.
    if (!m_state.measuring) return;
    m_record.startedUtcMs = m_clock.UtcMilliseconds();
    WriteRecord();
}

void MeasurementRun::WriteRecord(TickReport* report) {
    // A run begun without a data file has nothing to keep a record beside: an empty path
    // would put ".json" into whatever the current folder is.
    if (m_strRecordFile.empty()) return;
    m_record.readingsAttempted = m_nReadingsTaken;
    m_record.readingsAnswered = m_nReadingsAnswered;
    m_record.linesWritten = m_dataFile.LinesWrittenTo(m_strRecordFile);
    m_record.linesWaiting = static_cast<std::int64_t>(m_dataFile.PendingFor(m_strRecordFile));
    m_record.outages.clear();
    for (const Outage& outage : m_outages) {
        m_record.outages.push_back({outage.lostUtcMs, outage.backUtcMs});
    }
    std::string problem;
    m_strRecordProblem =
        WriteRunRecord(m_strRecordFile, m_record, &problem) ? std::string() : problem;
    if (report && !m_strRecordProblem.empty()) {
        report->Add(RunEventKind::RecordFailed, m_strRecordProblem);
    }
}

int MeasurementRun::SecondsToNextReading() const {
    return m_state.measuring ? m_state.ticksPerReading - m_state.tickCount : 0;
}

DataFile::Status MeasurementRun::FlushDataFile() {
    m_lastFileStatus = m_dataFile.Flush();
    return m_lastFileStatus;
}

MeasurementRun::EventStamp MeasurementRun::StampEvent() {
    EventStamp stamp;
    if (!m_state.measuring) return stamp;
    stamp.valid = true;
    stamp.run = m_nRunNumber;
    const double elapsed = m_clock.Milliseconds() * kSecondsPerMillisecond - m_state.startTime;
    // To the millisecond, as the clock counts: the record shows 12.345, not 12.345000000000001.
    stamp.tSeconds = std::round(elapsed * 1000.0) / 1000.0;
    stamp.utcMs = m_clock.UtcMilliseconds();
    stamp.recordFile = m_strRecordFile;
    stamp.line = LinesWritten() + LinesWaiting();
    return stamp;
}

bool MeasurementRun::AddEvent(const EventStamp& stamp, const std::string& note,
                              std::string* error) {
    if (!stamp.valid) {
        *error = "No run was going when the mark was asked for.";
        return false;
    }
    RunRecord::Event event{stamp.tSeconds, stamp.utcMs, note};
    if (stamp.run != m_nRunNumber) {
        // The mark's run is over and another has begun: its record is a file of its own now.
        if (stamp.recordFile.empty()) {
            *error = "The run the mark belongs to kept no record (it had no data file).";
            return false;
        }
        RunRecord older;
        if (!ReadRunRecord(stamp.recordFile, &older, error)) return false;
        InsertEvent(older.events, std::move(event));
        return ReplaceRunRecordEvents(stamp.recordFile, older.events, error);
    }
    InsertEvent(m_record.events, std::move(event));
    if (m_pfnRequestRepaint) m_pfnRequestRepaint();
    return WriteEvents(error);
}

bool MeasurementRun::ReplaceEvents(std::vector<RunRecord::Event> events, std::string* error) {
    m_record.events.clear();
    for (RunRecord::Event& event : events) InsertEvent(m_record.events, std::move(event));
    if (m_pfnRequestRepaint) m_pfnRequestRepaint();
    return WriteEvents(error);
}

bool MeasurementRun::WriteEvents(std::string* error) {
    if (m_strRecordFile.empty()) return true;  // a run without a data file keeps them in memory
    WriteRecord();
    *error = m_strRecordProblem;
    return m_strRecordProblem.empty();
}

long long MeasurementRun::ClockUtcMs() const { return m_clock.UtcMilliseconds(); }
