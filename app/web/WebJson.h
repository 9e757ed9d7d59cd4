#pragma once
// The JSON answers for scripts: the run's status and its samples in bounded chunks.

#include <cstdint>
#include <string>

struct WebSnapshot;

// At most this many samples in one /api/samples answer.
constexpr int kSamplesPerChunk = 2000;

// {"state": "measuring" | "waiting" | "stopped" | "idle", "source": "live" | "file",
//  "sequence", "status_text", "progress", "waiting_since", "started", "data_file",
//  "interval_s", "counts": {...}, "outages": [...], "latest": {... with units},
//  "samples": count, "record": the run record or null}. Unknown values are null.
std::string StatusJson(const WebSnapshot& snapshot);

// {"from": K, "count": n, "total": N, "next": K + n, "columns": [...], "samples": [[time_min,
// impedance_ohm, phase_deg], ...]}: at most kSamplesPerChunk from sample from (0-based).
std::string SamplesJson(const WebSnapshot& snapshot, std::int64_t from);
