#pragma once
// A measurement run without a window: the same core the window drives, ticked on whole
// seconds, reporting on two streams instead of a status bar. Free of Qt, so tests drive it
// with a scripted port and a fake clock.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "measure/RunDefaults.h"

class Clock;
class MeasurementRun;
class PortMap;
class RunWatcher;
class SerialPortFactory;
struct Readings;
struct SampleStore;
struct TickReport;

struct RecordRequest {
    std::string file;  // data file, created empty (an existing one is replaced)
    std::string port;  // "COM1".."COM4" (through the port map), a device path, or "sim"
    int interval = kDefaultIntervalSeconds;  // seconds between readings, 2 .. 600
    std::int64_t readings = 0;  // stop after this many readings attempted; 0: until stopped
};

// Exit statuses of a recording.
constexpr int kExitSuccess = 0;     // ended as asked, device present, every line on disk
constexpr int kExitFailure = 1;     // file not created or not written, port not opened
constexpr int kExitDeviceGone = 3;  // ended while the device was still gone after a dropout
constexpr int kExitNoReading = 4;   // not one reading was answered (3 wins over it)

// Runs one recording and returns the process exit status: kExitSuccess when it ended after
// the readings asked for or on a stop request with the device present and every line on
// disk; kExitFailure when the file could not be created, the port could not be opened or
// the amplifier reached, or lines could not be written; kExitDeviceGone when it ended while
// waiting for a device that had gone (a dropout mid-run does not end the run: it waits for
// the device and goes on); kExitNoReading when the amplifier answered not one reading. out
// gets the status line of every recorded reading; err gets
// every failure and warning as it happens. stopRequested is polled at least every 50 ms of
// clock time while waiting for the next tick, and so is takeNotes, when given: each line it
// returns is an event mark of the run at that moment with the line as its note (an empty
// line a bare mark; line breaks and control characters become spaces, a note longer than 200
// characters keeps its first 200); err confirms each. A watcher (may be null) is told of the
// run as it goes; what it has to tell a person goes to err, at the latest a second after.
// watch, when given, sees the run with its samples once it has begun, after every tick that
// did something, and once it has ended (with an empty report at those two moments); it must
// return quickly.
using TickWatch = std::function<void(const MeasurementRun&, const Readings&, const SampleStore&,
                                     const TickReport&)>;
int RunRecording(const RecordRequest& request, const PortMap& ports, SerialPortFactory& factory,
                 Clock& clock, std::ostream& out, std::ostream& err,
                 const std::function<bool()>& stopRequested, RunWatcher* watcher = nullptr,
                 const std::function<std::vector<std::string>()>& takeNotes = {},
                 const TickWatch& watch = {});
