#pragma once
// The JSON text of every message a station publishes, built from plain values so a test can
// check each alone. Plain C++.
//
//   PREFIX/reading  one per data line: "line", "utc", the seven columns by name (the numbers
//                   the line's text parses to; null where the line says nan), "units".
//   PREFIX/state    retained: "state" (measuring, waiting, stopped; offline as last will),
//                   port, device, data file, start and counts.
//   PREFIX/event    what happened when: device_lost, device_back, broker_lost, broker_back,
//                   and mark (a person's mark of the run with its note).

#include <cstdint>
#include <string>

struct DataLine;

// The topics under a prefix.
std::string ReadingTopic(const std::string& prefix);
std::string StateTopic(const std::string& prefix);
std::string EventTopic(const std::string& prefix);

// A reading as its data line holds it: line number (1 is the file's first line) and the
// reading's calendar time.
std::string ReadingMessage(const DataLine& line, std::int64_t lineNumber, long long utcMs);

struct StationState {
    std::string state;  // "measuring", "waiting", "stopped" or "offline"
    std::string port;   // as chosen: "COM2", a device path, "sim"
    std::string device;
    std::string dataFile;
    long long startedUtcMs = 0;
    int intervalSeconds = 0;
    std::int64_t readingsAnswered = 0;
    std::int64_t readingsMissed = 0;
    std::int64_t linesWritten = 0;
    std::int64_t linesWaiting = 0;
};
std::string StateMessage(const StationState& state, long long utcMs);

// An event: its name, when, and for a person what it was ("" leaves "text" out); count is
// added as "count" when not negative (readings missed, messages dropped).
std::string EventMessage(const std::string& event, long long utcMs, const std::string& text,
                         std::int64_t count = -1);

// A person's mark of the run: "event":"mark", its time into the run ("t_s", as the data
// file's first column counts) and calendar time, its note ("text", also when empty), and the
// data line last taken at the mark ("line", left out when there was none yet).
std::string MarkMessage(double tSeconds, long long utcMs, const std::string& text,
                        std::int64_t line);
