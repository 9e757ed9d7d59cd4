/*
 * Builds the two JSON answers from one snapshot, with ordered_json so keys come out in the order
 * they are set. Unknown numbers and times become null through Number and Utc. Text serializes
 * compactly and does not fail on bytes that are not UTF-8.
 */
#include "WebJson.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "WebSnapshot.h"
#include "measure/IsoTime.h"
#include "view/RecordedRun.h"

namespace {
using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so any non-finite value is written as null.
Json Number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

const char* StateName(WebRunPhase phase) {
    switch (phase) {
        case WebRunPhase::Measuring: return "measuring";
        case WebRunPhase::Waiting: return "waiting";
        case WebRunPhase::Stopped: return "stopped";
        case WebRunPhase::Idle: break;
    }
    // Idle, and any value outside the enumeration, reads as idle.
    return "idle";
}

Json Latest(const WebSnapshot& s) {
    // With no answered reading yet, latest is null rather than an object of unknown values.
    if (!s.hasReading) return nullptr;
    const Readings& r = s.latest;
    return Json{{"time_s", Number(r.elapsedSeconds)},
                {"voltage_V", Number(r.voltage)},
                {"voltage_phase_deg", Number(r.voltagePhase)},
                {"current_A", Number(r.current)},
                {"current_phase_deg", Number(r.currentPhase)},
                {"impedance_ohm", Number(r.impedance)},
                {"impedance_phase_deg", Number(r.impedancePhase)}};
}

// File names need not be UTF-8: a byte that is not becomes U+FFFD rather than an error.
std::string Text(const Json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A negative time means unknown and gives null.
Json Utc(long long utcMs) { return utcMs < 0 ? Json(nullptr) : Json(FormatLocal(utcMs)); }
}  // namespace

std::string StatusJson(const WebSnapshot& s) {
    Json json;
    json["state"] = StateName(s.phase);
    json["source"] = s.fromFile ? "file" : "live";
    json["sequence"] = s.sequence;
    json["status_text"] = s.statusText;
    json["progress"] = s.progress;
    // waiting_since is reported only while waiting, even if the snapshot still holds an earlier
    // time.
    json["waiting_since"] =
        s.phase == WebRunPhase::Waiting ? Utc(s.waitingSinceUtcMs) : Json(nullptr);
    json["started"] = s.started.empty() ? Json(nullptr) : Json(s.started);
    // Only the file name is given, not the folder it lies in.
    json["data_file"] = s.dataFile.empty()
                            ? Json(nullptr)
                            : Json(std::filesystem::path(s.dataFile).filename().string());
    json["interval_s"] = s.intervalSeconds > 0 ? Json(s.intervalSeconds) : Json(nullptr);
    json["counts"] = {{"readings_taken", s.readingsTaken},
                      {"readings_answered", s.readingsAnswered},
                      {"readings_missed", s.missedReadings},
                      {"lines_written", s.linesWritten},
                      {"lines_waiting", s.linesWaiting}};
    // outages and events are always arrays, empty when there are none, so scripts need not test
    // for null.
    json["outages"] = Json::array();
    for (const WebOutage& outage : s.outages) {
        json["outages"].push_back({{"lost", Utc(outage.lostUtcMs)},
                                   {"back", Utc(outage.backUtcMs)},
                                   {"readings_missed", outage.missedReadings}});
    }
    json["events"] = Json::array();
    for (const RunRecord::Event& event : s.events) {
        json["events"].push_back(
            {{"t_s", Number(event.tSeconds)}, {"time", Utc(event.utcMs)}, {"text", event.text}});
    }
    json["latest"] = Latest(s);
    json["samples"] = s.samples->Count();
    // Parsed without exceptions, so an empty or malformed record becomes null rather than failing
    // the whole answer.
    const Json record = Json::parse(s.recordJson, nullptr, false);
    json["record"] = record.is_discarded() ? Json(nullptr) : record;
    return Text(json);
}

std::string SamplesJson(const WebSnapshot& s, std::int64_t from) {
    const RecordedRun& run = *s.samples;
    const std::int64_t total = run.Count();
    // With 4500 samples, from 4000 gives count 500 and next 4500. From 9000 is clamped to 4500 and
    // gives count 0, which tells a client it has caught up, and a negative from starts at 0.
    const std::int64_t first = std::clamp<std::int64_t>(from, 0, total);
    const std::int64_t count = std::min<std::int64_t>(kSamplesPerChunk, total - first);
    Json json;
    json["from"] = first;
    json["count"] = count;
    json["total"] = total;
    json["next"] = first + count;
    json["columns"] = {"time_min", "impedance_ohm", "phase_deg"};
    Json samples = Json::array();
    for (std::int64_t i = first; i < first + count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        samples.push_back(
            {Number(run.timeMinutes[k]), Number(run.impedance[k]), Number(run.phase[k])});
    }
    json["samples"] = std::move(samples);
    return Text(json);
}
