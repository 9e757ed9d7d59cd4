/*
 * Builds the status bar's sentences for a run. StateOf takes a snapshot of the MeasurementRun and
 * its SampleStore, and RunWarnings::Update collects what each tick reported that the run does not
 * keep. FormatRunProgress always gives a head part and the data file, then appends each warning
 * after " | ". FormatRunAlert keeps only the conditions that need attention and is empty
 * otherwise. The warnings are current only if Update has seen every tick's report before the text
 * is made.
 */
#include "RunStatusText.h"

#include <filesystem>

#include "measure/DurationText.h"
#include "measure/IsoTime.h"
#include "measure/MeasurementRun.h"
#include "measure/PortMap.h"
#include "measure/StatusText.h"

namespace {
// Only the last path component is shown.
std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// For example "3 lines waiting to be written to run.txt", then ": " and the reason when there is
// one.
std::string PendingText(const RunState& run) {
    std::string text = CountOf(static_cast<std::int64_t>(run.pendingLines), "line", "lines") +
                       " waiting to be written to " + FileName(run.pendingFile);
    if (!run.pendingReason.empty()) text += ": " + run.pendingReason;
    return text;
}
}  // namespace

void RunWarnings::Update(const TickReport& tick) {
    for (const RunEvent& event : tick.events) {
        switch (event.kind) {
            // Clock times come from the UTC fields and the duration from lostMs and backMs; each
            // ended outage replaces the text of the one before.
            case RunEventKind::DeviceBack: {
                const Outage& ended = event.outage;
                lastOutage = "The device was gone from " + FormatLocalTimeOfDay(ended.lostUtcMs) +
                             " to " + FormatLocalTimeOfDay(ended.backUtcMs) + " (" +
                             FormatDuration(ended.backMs - ended.lostMs) + "); " +
                             CountOf(ended.missedReadings, "reading", "readings") + " missed";
                break;
            }
            // While the device is gone the head line says so; no reply is expected meanwhile.
            case RunEventKind::DeviceLost:
            // Only ReadingFailed sets the reply problem, so it stays until the next reading that
            // is missed or answered, or until the device is lost.
            case RunEventKind::ReadingMissed:
            case RunEventKind::ReadingAnswered: noValidReply.clear(); break;
            case RunEventKind::ReadingFailed: noValidReply = event.text; break;
            case RunEventKind::ForeignDevice:
            case RunEventKind::StoreFull:
            case RunEventKind::LinesWaiting:
            case RunEventKind::LinesCaughtUp:
            // These conditions are read from the run by StateOf instead.
            case RunEventKind::RecordFailed: break;  // read from the run as it stands
        }
    }
}

RunState StateOf(const MeasurementRun& run, const SampleStore& store) {
    RunState state;
    state.readingsTaken = run.ReadingsTaken();
    state.readingsAnswered = run.ReadingsAnswered();
    state.linesWritten = run.LinesWritten();
    state.secondsToNextReading = run.SecondsToNextReading();
    state.dataFile = run.m_strDataFile;
    state.portLabel = PortLabel(run.PortName(), run.DevicePath());
    state.waitingForDevice = run.IsWaitingForDevice();
    if (state.waitingForDevice) {
        // Relies on the outage going on being the last in Outages().
        state.waitingSinceUtcMs = run.Outages().back().lostUtcMs;
        state.missedReadings = run.Outages().back().missedReadings;
    }
    // A single refused sample marks the store full.
    state.storeFull = store.refused > 0;
    state.pendingLines = run.PendingLines();
    state.pendingFile = run.PendingFile();
    // The file error is shown only while lines are pending, so a past error disappears once they
    // are caught up.
    state.pendingReason = run.PendingLines() > 0 ? run.LastFileStatus().error : std::string();
    state.recordProblem = run.RecordProblem();
    // A foreign device is reported only while waiting; otherwise the field stays empty.
    if (state.waitingForDevice) state.foreignDevice = run.ForeignDevice();
    return state;
}

namespace {
std::string WaitingForDevice(const RunState& run) {
    std::string text = "Waiting for " + run.portLabel + " since " +
                       FormatLocalTimeOfDay(run.waitingSinceUtcMs) + "; " +
                       CountOf(run.missedReadings, "reading", "readings") + " missed";
    if (!run.foreignDevice.empty()) text += ". " + run.foreignDevice;
    return text;
}

std::string NoValidReply(const RunWarnings& warnings) {
    return "No valid reply from the amplifier: " + warnings.noValidReply;
}

std::string RecordProblem(const RunState& run) {
    return "The run record could not be written: " + run.recordProblem;
}
}  // namespace

std::string FormatRunProgress(const RunState& run, const RunWarnings& warnings) {
    std::string text;
    if (run.waitingForDevice) {
        text = WaitingForDevice(run);
    } else if (run.readingsTaken == 0) {
        text =
            "Measuring: no reading yet, next in " + std::to_string(run.secondsToNextReading) + " s";
    } else {
        text = "Measuring: " + std::to_string(run.readingsAnswered) + " of " +
               CountOf(run.readingsTaken, "reading", "readings") + " answered, " +
               CountOf(run.linesWritten, "line", "lines") + " written, next in " +
               std::to_string(run.secondsToNextReading) + " s";
    }
    text += ", data file " + FileName(run.dataFile);
    if (!warnings.noValidReply.empty()) text += " | " + NoValidReply(warnings);
    if (!warnings.lastOutage.empty()) text += " | " + warnings.lastOutage;
    // The store refusing samples stops the charts only; the data file keeps being written.
    if (run.storeFull) {
        text += " | Sample store full: the charts stop growing, the data file goes on";
    }
    if (run.pendingLines > 0) text += " | " + PendingText(run);
    if (!run.recordProblem.empty()) text += " | " + RecordProblem(run);
    return text;
}

std::string FormatRunAlert(const RunState& run, const RunWarnings& warnings) {
    std::string text;
    // Puts " | " only between parts, so the first part has no leading separator.
    const auto add = [&text](const std::string& part) {
        text += (text.empty() ? "" : " | ") + part;
    };
    if (run.waitingForDevice) add(WaitingForDevice(run));
    if (!warnings.noValidReply.empty()) add(NoValidReply(warnings));
    if (run.pendingLines > 0) add(PendingText(run));
    if (!run.recordProblem.empty()) add(RecordProblem(run));
    return text;
}

std::string FormatWaitingLines(const RunState& run) {
    // Used after a run, when pending lines are the only thing left to report.
    return PendingText(run) + "; retrying every second";
}
