#include "DataLine.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "MeasurementState.h"
#include "NumberFormat.h"

const std::array<DataColumn, kDataColumns> kDataColumnLayout = {{
    {"time", "s"},
    {"voltage", "V"},
    {"voltage_phase", "deg"},
    {"current", "A"},
    {"current_phase", "deg"},
    {"impedance", "ohm"},
    {"impedance_phase", "deg"},
}};

DataLine DataLine::Of(const Readings& r) {
    return {r.elapsedSeconds, r.voltage,   r.voltagePhase,  r.current,
            r.currentPhase,   r.impedance, r.impedancePhase};
}

DataLine DataLine::FromRow(const DataRow& row) {
    return {row[0], row[1], row[2], row[3], row[4], row[5], row[6]};
}

DataRow DataLine::Row() const {
    return {elapsedSeconds, voltage,   voltagePhase,  current,
            currentPhase,   impedance, impedancePhase};
}

Readings DataLine::ToReadings() const {
    Readings r;
    r.elapsedSeconds = elapsedSeconds;
    r.voltage = voltage;
    r.voltagePhase = voltagePhase;
    r.current = current;
    r.currentPhase = currentPhase;
    r.impedance = impedance;
    r.impedancePhase = impedancePhase;
    return r;
}

std::string DataLine::Text() const {
    std::string line;
    line.reserve(96);
    for (double value : Row()) {
        if (!line.empty()) line += ' ';
        // An unknown value is "nan" whatever its sign bit: the C library would write "-nan"
        // for some, which other programs do not all read.
        if (std::isnan(value)) {
            line += "nan";
        } else {
            AppendGeneral(line, value);
        }
    }
    line += '\n';
    return line;
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A field as a person can read it in a message: at most 24 characters, anything that is
// not printable ASCII shown as '?', so a binary file cannot garble the terminal.
std::string Printable(std::string_view field) {
    constexpr std::size_t kShown = 24;
    std::string out;
    for (std::size_t i = 0; i < field.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (field.size() > kShown) out += "...";
    return out;
}

// What is wrong with one field, or null when it is a finite number (then in *value).
// from_chars does not take a leading '+', which "%lf" does; one sign at most.
const char* ParseField(std::string_view field, double* value) {
    constexpr const char* kNotANumber = "is not a number";
    if (!field.empty() && field.front() == '+') {
        field.remove_prefix(1);
        if (field.empty() || field.front() == '-') return kNotANumber;
    }
    const char* end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, *value, std::chars_format::general);
    if (result.ptr != end || field.empty()) return kNotANumber;
    if (result.ec == std::errc::result_out_of_range) return "is out of range";
    if (result.ec != std::errc()) return kNotANumber;
    if (!std::isfinite(*value)) return "is not a finite number";
    return nullptr;
}

// "nan" in any case, with one sign at most: how a value not measured is written here ("nan")
// and by other programs ("-nan", "NaN").
bool IsUnknownValue(std::string_view field) {
    if (!field.empty() && (field.front() == '-' || field.front() == '+')) field.remove_prefix(1);
    if (field.size() != 3) return false;
    const auto lower = [](char c) { return static_cast<char>(c | 0x20); };
    return lower(field[0]) == 'n' && lower(field[1]) == 'a' && lower(field[2]) == 'n';
}

// One line without its line end. Empty error when it held seven numbers, each finite but
// for unknown values (nan) in the columns after the time.
}  // namespace

std::string ParseDataLine(std::string_view line, DataRow* row) {
    std::size_t fields = 0;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) break;
        std::size_t end = i;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        const std::string_view field = line.substr(i, end - i);
        ++fields;
        if (fields <= kDataColumns) {
            double value = 0.0;
            if (fields > 1 && IsUnknownValue(field)) {
                (*row)[fields - 1] = std::numeric_limits<double>::quiet_NaN();
            } else if (const char* problem = ParseField(field, &value)) {
                return "field " + std::to_string(fields) + " \"" + Printable(field) + "\" " +
                       problem;
            } else {
                (*row)[fields - 1] = value;
            }
        }
        i = end;
    }
    if (fields == 0) return "blank line; every line holds seven numbers";
    if (fields != kDataColumns) {
        return "expected seven numbers, found " + std::to_string(fields);
    }
    return {};
}
