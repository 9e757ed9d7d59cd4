#pragma once
// One line of the data file: the seven values of one reading, in column order, with the
// columns' names and units, written as text and read back from it in one place. Plain C++,
// no locale: "1.5" is one and a half whatever the process locale says.
//
// Text: seven numbers written as "%lg" would, separated by single spaces, ended by "\n"; a
// value not measured (NaN) is "nan". Read back: numbers in decimal or exponent form with an
// optional sign, separated by blanks or tabs, blanks before and after, and "nan" (any case,
// "-nan" too) in every column but the time.

#include <array>
#include <string>
#include <string_view>

struct Readings;

constexpr int kDataColumns = 7;

// The values of one line in column order, as the reader hands them on.
using DataRow = std::array<double, kDataColumns>;

// A column's name and unit, as the run record lists them.
struct DataColumn {
    const char* name;
    const char* unit;
};
extern const std::array<DataColumn, kDataColumns> kDataColumnLayout;

struct DataLine {
    double elapsedSeconds = 0.0;  // s from the run's time zero to the start of the reading
    double voltage = 0.0;         // V
    double voltagePhase = 0.0;    // degrees, as the amplifier gives them
    double current = 0.0;         // A
    double currentPhase = 0.0;
    double impedance = 0.0;  // ohm
    double impedancePhase = 0.0;

    // The seven values a run writes after a reading.
    static DataLine Of(const Readings& readings);
    static DataLine FromRow(const DataRow& row);
    DataRow Row() const;
    // The records a run leaves after writing this line.
    Readings ToReadings() const;
    // The line as the data file holds it, "\n" included.
    std::string Text() const;
};

// Reads one line without its line end into *row. Empty when it held seven numbers, each
// finite but for unknown values (nan) after the time; otherwise what is wrong, for a person
// ("field 3 \"x\" is not a number", "expected seven numbers, found 6").
std::string ParseDataLine(std::string_view line, DataRow* row);
