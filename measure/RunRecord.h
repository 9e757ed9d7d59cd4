#pragma once
// The run record: a small JSON file beside the data file (run.txt -> run.txt.json) that
// says what the seven columns alone cannot: when the run started in calendar time, on which
// port and device, at which interval, its outages, the events marked during it, and how it
// ended. The data file itself stays seven numbers a line.
//
// It is written at the start and rewritten at every outage, return and at the end, always
// to a temporary file that is synced and then renamed over the old one, so a reader (or a
// power cut) only ever sees a whole record.

#include <cstdint>
#include <string>
#include <vector>

struct RunRecord {
    struct Outage {
        long long lostUtcMs = 0;
        long long backUtcMs = -1;  // -1 while the device is still gone
    };

    std::string programVersion;
    long long startedUtcMs = 0;  // the run's time zero: column 1 counts seconds from here
    std::string port;            // as chosen: "COM2", a device path, "sim"
    std::string device;          // the device actually opened
    std::string deviceIdentity;  // what identifies it (serial number, by-id link); empty when
                                 // nothing does and the path alone decides
    int intervalSeconds = 0;
    bool simulated = false;
    std::int64_t readingsAttempted = 0;
    std::int64_t readingsAnswered = 0;  // answered with numbers: each made a line
    std::int64_t linesWritten = 0;
    std::int64_t linesWaiting = 0;
    // A mark a person set during the run: when, and a one-line note (UTF-8, may be empty).
    struct Event {
        double tSeconds = 0.0;  // from the run's time zero, as column 1 counts
        long long utcMs = 0;    // calendar time of the mark
        std::string text;
    };

    std::vector<Outage> outages;
    std::vector<Event> events;  // in time order (see InsertEvent)
    long long endedUtcMs = -1;  // -1 while running
    std::string endReason = "running";
};

// Version of the record's layout; it grows when keys change meaning or go.
constexpr int kRunRecordFormatVersion = 1;

// The record's file for a data file: its path with ".json" added.
std::string RunRecordPath(const std::string& dataFile);

// The record as JSON text.
std::string FormatRunRecord(const RunRecord& record);

// Adds event to events after every event at or before its time, so the list stays in time
// order and two marks at one time keep the order they were given in.
void InsertEvent(std::vector<RunRecord::Event>& events, RunRecord::Event event);

// Removes the record of dataFile, if there is one.
void RemoveRunRecord(const std::string& dataFile);

// Writes the record for dataFile whole or not at all. False, with the file and the
// system's reason in *error, when it could not be written; an older record then stays.
bool WriteRunRecord(const std::string& dataFile, const RunRecord& record, std::string* error);
// The same for a record already formatted as text.
bool WriteRunRecordText(const std::string& dataFile, const std::string& text, std::string* error);

// Replaces the events of dataFile's record, every other key left as it was, with the same
// whole-or-nothing write. Refused (false, *error says why) when there is no readable record
// or its run is still going (end_reason "running"): the program recording it rewrites the
// record and would undo the change. The window's own run changes its events through the run.
bool ReplaceRunRecordEvents(const std::string& dataFile,
                            const std::vector<RunRecord::Event>& events, std::string* error);

// The calendar start of the run in dataFile, read from its record. On failure ok is false
// and error says why for a person ("no run record run.txt.json beside it", or what is wrong
// with the record).
struct RunStart {
    bool ok = false;
    long long startedUtcMs = 0;
    std::string error;
};
RunStart ReadRunStart(const std::string& dataFile);
