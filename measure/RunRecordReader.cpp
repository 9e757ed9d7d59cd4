/*
 * Reads a record file whole and turns its JSON into a RunRecord, keeping RunRecord's defaults for
 * keys that are missing or of the wrong kind. ReadRunRecordText is also what
 * ReplaceRunRecordEvents reads through. ReadRunRecord parses with exceptions off and fills each
 * field through StringAt and UtcAt, which fall back instead of failing.
 */
#include "RunRecordReader.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "FileSync.h"
#include "FileSystem.h"
#include "IsoTime.h"

namespace {
using Json = nlohmann::json;

// The value of key when it is a string; fallback otherwise.
std::string StringAt(const Json& json, const char* key, std::string fallback = {}) {
    const auto found = json.find(key);
    return found != json.end() && found->is_string() ? found->get<std::string>() : fallback;
}

long long UtcAt(const Json& json, const char* key, long long fallback) {
    long long ms = 0;
    // A missing key, a non-string value or an unparseable time all give fallback.
    return ParseUtc(StringAt(json, key), &ms) ? ms : fallback;
}

}  // namespace

bool ReadRunRecordText(const std::string& path, std::string* text, std::string* error) {
    std::FILE* file = OpenPath(path, "rb");
    if (!file) {
        *error = FileFailure(path, errno);
        return false;
    }
    text->clear();
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose can change it.
    const int failure = errno;
    std::fclose(file);
    if (failed) {
        *error = FileFailure(path, failure);
        return false;
    }
    return true;
}

bool ReadRunRecord(const std::string& dataFile, RunRecord* record, std::string* error) {
    const std::string path = RunRecordPath(dataFile);
    std::string text;
    if (!ReadRunRecordText(path, &text, error)) return false;
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        *error = path + ": not a run record (it is not a JSON object)";
        return false;
    }
    RunRecord read;
    read.programVersion = StringAt(json, "program_version");
    read.startedUtcMs = UtcAt(json, "started_utc", 0);
    read.port = StringAt(json, "port");
    read.device = StringAt(json, "device");
    read.deviceIdentity = StringAt(json, "device_identity");
    if (const auto interval = json.find("interval_s");
        interval != json.end() && interval->is_number_integer()) {
        // Only an integer is taken: 2.5 or "2" leaves intervalSeconds at 0.
        read.intervalSeconds = interval->get<int>();
    }
    if (const auto simulated = json.find("simulated");
        simulated != json.end() && simulated->is_boolean()) {
        read.simulated = simulated->get<bool>();
    }
    if (const auto outages = json.find("outages"); outages != json.end() && outages->is_array()) {
        for (const Json& outage : *outages) {
            if (!outage.is_object()) continue;
            RunRecord::Outage o;
            o.lostUtcMs = UtcAt(outage, "lost_utc", -1);
            // An outage without a readable loss time is dropped. A missing back time keeps -1,
            // meaning the outage is still open.
            if (o.lostUtcMs < 0) continue;
            o.backUtcMs = UtcAt(outage, "back_utc", -1);
            read.outages.push_back(o);
        }
    }
    if (const auto events = json.find("events"); events != json.end() && events->is_array()) {
        for (const Json& event : *events) {
            if (!event.is_object()) continue;
            const auto t = event.find("t_s");
            // NaN or infinity would spoil the time order and the llround below, so such events are
            // skipped.
            if (t == event.end() || !t->is_number() || !std::isfinite(t->get<double>())) continue;
            RunRecord::Event e;
            e.tSeconds = t->get<double>();
            // Without a calendar time of its own, a mark's is the run's start plus its time.
            e.utcMs =
                UtcAt(event, "utc",
                      read.startedUtcMs + static_cast<long long>(std::llround(e.tSeconds * 1000)));
            e.text = StringAt(event, "text");
            // InsertEvent orders by t_s, so events listed out of order in the file read back in
            // order.
            InsertEvent(read.events, std::move(e));
        }
    }
    read.endedUtcMs = UtcAt(json, "ended_utc", -1);
    // A record without end_reason reads as still running.
    read.endReason = StringAt(json, "end_reason", "running");
    *record = std::move(read);
    return true;
}
