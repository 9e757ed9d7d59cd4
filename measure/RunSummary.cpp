/*
 * Builds the one-line summary from the run's counters, naming the data file by its last path
 * component only.
 */
#include "RunSummary.h"

#include <filesystem>

#include "MeasurementRun.h"
#include "StatusText.h"

std::string FormatRunCounts(const MeasurementRun& run) {
    // Missed is derived, not counted: 421 taken and 412 answered give 9 missed.
    const std::int64_t missed = run.ReadingsTaken() - run.ReadingsAnswered();
    std::string text = CountOf(run.ReadingsAnswered(), "reading", "readings") + " answered, " +
                       CountOf(run.LinesWritten(), "line", "lines") + " written, " +
                       std::to_string(missed) + " missed";
    if (const std::int64_t waiting = run.LinesWaiting(); waiting > 0) {
        text += "; " + CountOf(waiting, "line", "lines") + " still waiting for " +
                std::filesystem::path(run.RecordFile()).filename().string();
    }
    return text;
}
