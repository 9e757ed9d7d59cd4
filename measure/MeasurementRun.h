#pragma once
// The measurement run: begun on a port with an interval, driven by one tick a second,
// taking one reading every ticksPerReading ticks and recording it in memory and in the
// data file, and stopped with "LOCL 0\r".
//
// A run outlives its device: when the port fails mid-run (adapter pulled, device hung up,
// I/O error), the run waits, tries to open the same port again at every due reading, and
// goes on where it was when the device is back: same data file, same time zero, same
// interval, the voltage first. A mere time-out is a failed reading, never a lost device.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataFile.h"
#include "MeasurementState.h"
#include "RunDefaults.h"
#include "RunEvent.h"
#include "RunRecord.h"
#include "SampleStore.h"
#include "SerialLink.h"

// Why a run ended, as its record says it.
enum class RunEnd { Stopped, Signal, ReadingsDone, WindowClosed };

class MeasurementRun {
public:
    // Why the last Begin failed.
    enum class BeginFailure {
        None,
        PortNotOpened,        // the device could not be opened
        AmplifierNotReached,  // it opened, but refused the line settings or "LOCL 1\r"
                              // could not be sent
        FileNotCreated,       // the data file could not be created after all
        LinesWaiting,         // an earlier run's lines took the data file's name meanwhile
    };

    MeasurementRun(MeasurementState& state, Readings& readings, SampleStore& store, Clock& clock,
                   const PortMap& ports, SerialPortFactory& factory);

    // Called after every reading, valid or not, so the view repaints.
    void SetRepaintRequest(std::function<void()> requestRepaint) {
        m_pfnRequestRepaint = std::move(requestRepaint);
    }

    // Names the next run's data file and checks at once that it can be created, without
    // touching it: a file of that name (and the run record that described it) is replaced
    // only when the run really begins, so a cancelled or failed Start leaves it byte for byte.
    // Refused when an earlier run's lines still wait for that file (linesWaiting set). The
    // path is kept in m_strDataFile even when refused.
    DataFileResult ChooseDataFile(const std::string& path);

    // Opens "COM<nPort+1>" and begins a run with nInterval seconds between readings, in the
    // data file named by ChooseDataFile (none when m_strDataFile is empty), which it creates
    // empty. Returns false with nothing else changed when the port cannot be opened, the
    // amplifier cannot be reached or the file cannot be created; BeginError() then says
    // which and OpenError() why. A run always begins with a voltage reading, and with both
    // quantities unknown (NaN in Readings) until each has been measured.
    bool BeginMeasurement(int nPort, int nInterval);
    // As BeginMeasurement, for a port named directly ("COM2", a device path, "sim").
    bool BeginMeasurementOn(const std::string& portName, int nInterval);
    const std::string& OpenError() const { return m_strOpenError; }
    BeginFailure BeginError() const { return m_beginFailure; }

    // The one-second tick: what it did, as events. While idle it only retries lines still
    // waiting for a data file.
    TickReport OnTimer();

    // Sends "LOCL 0\r" (when the device is there), closes the port, goes idle, writes any
    // pending lines it can, lets go of the data file and closes the run record with why
    // (or "device gone" when the device was still gone). Does nothing while idle.
    void StopMeasurement(RunEnd why = RunEnd::Stopped);

    // Sets the run's time zero to now; during a run, the run record's start follows it.
    void SetTimeZero();

    bool IsMeasuring() const { return m_state.measuring != 0; }
    bool IsWaitingForDevice() const { return IsMeasuring() && m_bWaitingForDevice; }
    // The port as chosen ("COM2", a device path, "sim") and the device it maps to.
    const std::string& PortName() const { return m_strPortName; }
    const std::string& DevicePath() const { return m_strDevice; }
    // Every outage of the current (or last) run, oldest first.
    const std::vector<Outage>& Outages() const { return m_outages; }
    // Readings attempted since the run began, those missed while waiting included.
    std::int64_t ReadingsTaken() const { return m_nReadingsTaken; }
    // Readings the amplifier answered with numbers, each of which made a line.
    std::int64_t ReadingsAnswered() const { return m_nReadingsAnswered; }
    // While waiting: the other device found at the run's port, for a person; empty when the
    // port holds none or the run's own.
    const std::string& ForeignDevice() const { return m_strForeignDevice; }
    // True once a run has begun in this object: its counts describe that run.
    bool HasRun() const { return m_bHasRun; }
    // Whole seconds until the next reading is due (ticks left), 0 while idle.
    int SecondsToNextReading() const;
    // Lines waiting for a data file, the file the oldest of them waits for, and what the
    // latest attempt to write them said.
    std::size_t PendingLines() const { return m_dataFile.Pending(); }
    std::string PendingFile() const { return m_dataFile.PendingPath(); }
    const DataFile::Status& LastFileStatus() const { return m_lastFileStatus; }
    // Lines of the current (or last) run on disk in its data file, and those still waiting
    // for it.
    std::int64_t LinesWritten() const { return m_dataFile.LinesWrittenTo(m_strRecordFile); }
    std::int64_t LinesWaiting() const {
        return static_cast<std::int64_t>(m_dataFile.PendingFor(m_strRecordFile));
    }
    // The current (or last) run's data file, which may differ from m_strDataFile once the
    // next Start has named a new one.
    const std::string& RecordFile() const { return m_strRecordFile; }
    // Writes pending lines if it can; the command line calls it before exiting.
    DataFile::Status FlushDataFile();
    // The run record as last written (or tried), and why the last write failed (empty when
    // it did not). A record that cannot be written never stops the run.
    const RunRecord& Record() const { return m_record; }
    const std::string& RecordProblem() const { return m_strRecordProblem; }

    // The moment a mark was asked for during a run: the run it belongs to and its time then.
    struct EventStamp {
        bool valid = false;  // false: no run was going
        int run = 0;         // which run of this object (see BeginMeasurementOn)
        double tSeconds = 0.0;
        long long utcMs = 0;
        std::string recordFile;  // that run's data file; its record is beside it
        std::int64_t line = 0;   // its data line last taken then (written or waiting), 0: none
    };
    // Stamps a mark now: the elapsed time (to the millisecond) and the calendar time. Taken
    // when the command is given, so a note typed slowly does not move its mark.
    EventStamp StampEvent();
    // Adds the mark with its note (checked: EventNote.h) to the run it was stamped in, in
    // time order, and writes that run's record at once, also when the run has ended since.
    // Should a newer run have begun meanwhile, the older run's record file is changed
    // instead. False, with why in *error, when the stamp holds no run or the record could
    // not be written (the mark is kept in memory and goes out with the next write).
    bool AddEvent(const EventStamp& stamp, const std::string& note, std::string* error);
    // Replaces the events of the current (or last) run, as the list of marks edits them, and
    // writes its record. False, with why in *error, when it could not be written.
    bool ReplaceEvents(std::vector<RunRecord::Event> events, std::string* error);
    // Calendar time on the run's clock: how far an outage still going reaches.
    long long ClockUtcMs() const;

    std::string m_strDataFile;  // full path of the current run's data file

private:
    // Configure, settle, discard input, "LOCL 1\r": the amplifier under remote control.
    // False, with why in *problem, when the command could not be sent.
    bool PreparePort(std::string* problem);
    // Opens the port into m_state.port, closing any open one first.
    bool OpenPort(const std::string& portName);
    // Nothing measured yet: both quantities, and the impedance, are unknown.
    void ForgetQuantities();
    // The reading's quantity into Readings, the other staying as it was, and the impedance
    // formed from both.
    void ApplyReading(const ReadingOutcome& reading);
    // Opens the port again after an outage; true once the amplifier is reached, else why
    // not in *problem.
    bool Reconnect(TickReport& report, std::string* problem);
    void EnterWaiting(TickReport& report, const std::string& why);
    // The sample and the data line of an answered reading.
    void RecordReading(TickReport& report, const ReadingOutcome& reading);
    void ClosePort();
    // Closes the port and goes idle; the data file is flushed and released.
    void EndRun(RunEnd why);
    // Keeps what the data file said and tells of lines waiting or caught up.
    void NoteFile(TickReport& report, const DataFile::Status& status);
    // Brings the record up to date and writes it beside its run's data file (none without
    // one); a failure is kept in m_strRecordProblem and, given a report, told in it.
    void WriteRecord(TickReport* report = nullptr);
    // Writes the record after its events changed; false with the problem in *error.
    bool WriteEvents(std::string* error);

    MeasurementState& m_state;
    Readings& m_readings;
    SampleStore& m_store;
    Clock& m_clock;
    SerialLink m_link;
    DataFile m_dataFile;
    DataFile::Status m_lastFileStatus{true, 0, {}};
    std::function<void()> m_pfnRequestRepaint;
    std::string m_strOpenError;
    BeginFailure m_beginFailure = BeginFailure::None;
    std::string m_strPortName;
    std::string m_strDevice;
    bool m_bWaitingForDevice = false;
    std::vector<Outage> m_outages;
    std::int64_t m_nReadingsTaken = 0;
    std::int64_t m_nReadingsAnswered = 0;
    bool m_bHasRun = false;
    std::string m_strForeignDevice;
    DeviceIdentity m_deviceIdentity;  // of the device the run began on
    RunRecord m_record;
    // The data file the record belongs to: the last run's, which may still have lines
    // waiting after the next Start has named a new file in m_strDataFile.
    std::string m_strRecordFile;
    std::string m_strRecordProblem;
    int m_nRunNumber = 0;  // counts the runs begun in this object, for EventStamp
};
