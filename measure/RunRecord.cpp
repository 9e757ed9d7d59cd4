/*
 * Turns a RunRecord into indented JSON and stores it through a temporary file that is renamed over
 * the record. It also swaps the events of an ended run's record and reads a record's start time
 * back. FormatRunRecord and ReplaceRunRecordEvents both produce text through Dump, and both end in
 * WriteRunRecordText. InsertEvent keeps the event list ordered before it reaches EventsJson.
 */
#include "RunRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "DataLine.h"
#include "FileSync.h"
#include "FileSystem.h"
#include "IsoTime.h"
#include "RunRecordReader.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {
// A negative time stands for one not yet known (an outage still open, a run still going) and is
// written as JSON null rather than a date.
nlohmann::json UtcOrNull(long long utcMs) {
    return utcMs < 0 ? nlohmann::json(nullptr) : nlohmann::json(FormatUtc(utcMs));
}

// Each event carries both its seconds from time zero and its calendar time.
nlohmann::ordered_json EventsJson(const std::vector<RunRecord::Event>& events) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RunRecord::Event& event : events) {
        list.push_back(
            {{"t_s", event.tSeconds}, {"utc", FormatUtc(event.utcMs)}, {"text", event.text}});
    }
    return list;
}

// Notes are checked UTF-8 (EventNote.h); should a byte that is not reach the record all the
// same, it is written as U+FFFD rather than throwing away the whole record.
std::string Dump(const nlohmann::ordered_json& json) {
    // Indents by two spaces. ensure_ascii false leaves UTF-8 as it is, and the final newline ends
    // the file with a line break.
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
}  // namespace

void InsertEvent(std::vector<RunRecord::Event>& events, RunRecord::Event event) {
    // upper_bound finds the first event strictly later than the new one. For times 1.0, 2.0, 2.0,
    // 3.0, a new event at 2.0 lands after both 2.0 events and before 3.0.
    const auto after = std::upper_bound(
        events.begin(), events.end(), event.tSeconds,
        [](double t, const RunRecord::Event& other) { return t < other.tSeconds; });
    events.insert(after, std::move(event));
}

std::string RunRecordPath(const std::string& dataFile) { return dataFile + ".json"; }

void RemoveRunRecord(const std::string& dataFile) { RemovePath(RunRecordPath(dataFile)); }

std::string FormatRunRecord(const RunRecord& record) {
    nlohmann::ordered_json json;
    json["format"] = "varkel-run";
    json["format_version"] = kRunRecordFormatVersion;
    json["program_version"] = record.programVersion;
    json["started_utc"] = FormatUtc(record.startedUtcMs);
    json["started_local"] = FormatLocal(record.startedUtcMs);
    json["port"] = record.port;
    json["device"] = record.device;
    // An empty identity is stored as null, not as an empty string.
    json["device_identity"] = record.deviceIdentity.empty()
                                  ? nlohmann::ordered_json(nullptr)
                                  : nlohmann::ordered_json(record.deviceIdentity);
    json["interval_s"] = record.intervalSeconds;
    json["simulated"] = record.simulated;
    json["columns"] = nlohmann::ordered_json::array();
    // The columns come from kDataColumnLayout, not from the record, so a record describes the
    // layout this program writes.
    for (const DataColumn& column : kDataColumnLayout)
        json["columns"].push_back({{"name", column.name}, {"unit", column.unit}});
    json["readings_attempted"] = record.readingsAttempted;
    json["readings_answered"] = record.readingsAnswered;
    json["lines_written"] = record.linesWritten;
    json["lines_waiting"] = record.linesWaiting;
    json["outages"] = nlohmann::ordered_json::array();
    for (const RunRecord::Outage& outage : record.outages) {
        json["outages"].push_back(
            {{"lost_utc", UtcOrNull(outage.lostUtcMs)}, {"back_utc", UtcOrNull(outage.backUtcMs)}});
    }
    json["events"] = EventsJson(record.events);
    json["ended_utc"] = UtcOrNull(record.endedUtcMs);
    json["end_reason"] = record.endReason;
    return Dump(json);
}

bool WriteRunRecord(const std::string& dataFile, const RunRecord& record, std::string* error) {
    return WriteRunRecordText(dataFile, FormatRunRecord(record), error);
}

bool WriteRunRecordText(const std::string& dataFile, const std::string& text, std::string* error) {
    const std::string path = RunRecordPath(dataFile);
    // The temporary sits beside the record, so the rename stays within one folder.
    const std::string temporary = path + ".tmp";
    std::FILE* file = OpenPath(temporary, "wb");
    if (!file) {
        *error = FileFailure(temporary, errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Flushing, then committing or fsyncing, puts the bytes on disk before the rename makes them
    // the record.
    ok = ok && std::fflush(file) == 0;
#ifdef _WIN32
    ok = ok && _commit(_fileno(file)) == 0;
#else
    ok = ok && fsync(fileno(file)) == 0;
#endif
    // errno is saved before fclose can change it. The reason reported is the write's when writing
    // failed, and otherwise fclose's.
    const int failure = errno;
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        *error = FileFailure(temporary, ok ? errno : failure);
        // Every failure removes the temporary and leaves the old record as it was.
        RemovePath(temporary);
        return false;
    }
    if (!ReplaceByRename(temporary, path, error)) {
        RemovePath(temporary);
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool ReplaceRunRecordEvents(const std::string& dataFile,
                            const std::vector<RunRecord::Event>& events, std::string* error) {
    const std::string path = RunRecordPath(dataFile);
    std::string text;
    if (!ReadRunRecordText(path, &text, error)) return false;
    // With exceptions off, bad text gives a discarded value instead of throwing.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        *error = path + ": not a run record (it is not a JSON object)";
        return false;
    }
    const auto reason = json.find("end_reason");
    // A missing or non-string end_reason counts as still running too. Only a record that states
    // its end is changed.
    if (reason == json.end() || !reason->is_string() || *reason == "running") {
        *error = path +
                 ": its run is still being recorded (end_reason \"running\"); marks can "
                 "be changed by the program recording it, or once the run has ended";
        return false;
    }
    // Everything else stays as the run wrote it, keys this program does not know included.
    json["events"] = EventsJson(events);
    return WriteRunRecordText(dataFile, Dump(json), error);
}

RunStart ReadRunStart(const std::string& dataFile) {
    RunStart start;
    const std::string path = RunRecordPath(dataFile);
    std::FILE* file = OpenPath(path, "rb");
    if (!file) {
        const int failure = errno;
        start.error =
            failure == ENOENT ? "no run record " + path + " beside it" : FileFailure(path, failure);
        return start;
    }
    // A record is a page of text; anything much larger is not one.
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    // text stops growing once it reaches 1 MiB (1u << 20). The last append can carry it up to
    // 4,095 bytes past that, and a larger file is cut there.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (1u << 20))
        text.append(buffer, n);
    std::fclose(file);
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    // find is only called on an object. Otherwise started is end(), and the check below rejects
    // it.
    const auto started = json.is_object() ? json.find("started_utc") : json.end();
    if (json.is_discarded() || !json.is_object() || started == json.end() ||
        !started->is_string() || !ParseUtc(started->get<std::string>(), &start.startedUtcMs)) {
        // Bad JSON, a missing or non-string key, and an unparseable time all give this same
        // message.
        start.error = "the run record " + path + " gives no start time (\"started_utc\")";
        return start;
    }
    start.ok = true;
    return start;
}
