#include "StatusText.h"

#include <cmath>

#include "MeasurementState.h"
#include "NumberFormat.h"

namespace {
constexpr const char* kTitleLine = "Varkel Lock-in amplifier driver";
// A quantity the run has not measured yet (the first reading, the first after the device came
// back): said in words rather than shown as a number nobody measured.
constexpr const char* kNotMeasured = "not measured yet";
constexpr const char* kNeedsBoth = "not known yet";
}  // namespace

namespace {
// "<label>=<value × scale, one decimal> <unit>, <phase, three decimals>", or the words for a
// value not known yet in place of both numbers.
void AppendQuantity(std::string& line, const char* label, double value, double scale,
                    const char* unit, double phase, const char* unknown) {
    line += label;
    if (std::isnan(value)) {
        line += unknown;
        return;
    }
    AppendFixed(line, value * scale, 1);
    line += unit;
    AppendFixed(line, phase, 3);
}
}  // namespace

std::string FormatStatusLine(const Readings& r) {
    std::string line = "Time=";
    AppendFixed(line, r.elapsedSeconds, 3, 6);
    AppendQuantity(line, " s, Voltage=", r.voltage, 1000.0, " mV, ", r.voltagePhase, kNotMeasured);
    AppendQuantity(line, ", Current=", r.current, 1000000.0, " uA, ", r.currentPhase, kNotMeasured);
    AppendQuantity(line, ", Impedance=", r.impedance, 1.0, " Ohm, ", r.impedancePhase, kNeedsBoth);
    return line;
}

std::string FormatStatusText(const Readings& readings) {
    std::string text = kTitleLine;
    text += '\n';
    text += FormatStatusLine(readings);
    if (text.size() > kStatusTextMax) text.resize(kStatusTextMax);
    return text;
}

std::string CountOf(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
