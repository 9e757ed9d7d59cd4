/*
 * Checks the status text against fixed readings. FormatStatusLine builds the second line from a
 * Readings value, and FormatStatusText puts a fixed title line and a newline in front of it. The
 * cases cover zero values, mixed signs, rounding, and NaN fields that are printed as words instead
 * of numbers. A second test feeds absurd magnitudes and checks the text is cut to exactly
 * kStatusTextMax characters instead of growing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "measure/MeasurementState.h"
#include "measure/StatusText.h"

namespace {
const double kNan = std::nan("");
}

// Voltage and current come in volts and amperes and are printed in mV and uA, so 0.05 prints as
// 50.0 mV and 2e-6 as 2.0 uA. The time is padded to at least six characters, so 1.5 becomes "
// 1.500" while 12345.678 is printed in full.
TEST(StatusText, FormatsEachFieldLikeItsConversion) {
    struct Case {
        Readings readings;
        const char* secondLine;
    };
    const Case cases[] = {
        {{},
         "Time= 0.000 s, Voltage=0.0 mV, 0.000, Current=0.0 uA, 0.000, Impedance=0.0 Ohm, 0.000"},
        {{12.0, 0.05, -12.5, 2e-6, -40.25, 25000.0, 27.75},
         "Time=12.000 s, Voltage=50.0 mV, -12.500, Current=2.0 uA, -40.250, Impedance=25000.0 Ohm, "
         "27.750"},
        {{1.5, 0.1, 0.0, 1e-6, 0.0, 100000.0, 0.0},
         "Time= 1.500 s, Voltage=100.0 mV, 0.000, Current=1.0 uA, 0.000, Impedance=100000.0 Ohm, "
         "0.000"},
        {{12345.678, -0.00004, 1.0004, 0.25, 359.9999, 1.25, -0.0004},
         "Time=12345.678 s, Voltage=-0.0 mV, 1.000, Current=250000.0 uA, 360.000, Impedance=1.2 "
         "Ohm, -0.000"},
        // A run's first reading: no current measured yet, so no impedance either.
        {{2.0, 0.05, -12.5, kNan, kNan, kNan, kNan},
         "Time= 2.000 s, Voltage=50.0 mV, -12.500, Current=not measured yet, Impedance=not known "
         "yet"},
        // The first reading after a current only (a voltage reading failed): the other way
        // round.
        {{4.0, kNan, kNan, 2e-6, -40.25, kNan, kNan},
         "Time= 4.000 s, Voltage=not measured yet, Current=2.0 uA, -40.250, Impedance=not known "
         "yet"},
    };
    for (const Case& c : cases) {
        // Both formatters are checked with the same case, so the full text must be exactly the
        // title line followed by the status line.
        EXPECT_EQ(FormatStatusLine(c.readings), c.secondLine);
        EXPECT_EQ(FormatStatusText(c.readings),
                  std::string("Varkel Lock-in amplifier driver\n") + c.secondLine);
    }
}

TEST(StatusText, AbsurdValuesAreCutAtTheBoundInsteadOfOverflowing) {
    // Each field printed in full would run to hundreds of digits. The text must still come out
    // exactly kStatusTextMax long and still begin with the title and the time's leading digits.
    Readings huge{1e300, 1e300, -1e300, 1e300, 1e300, 1e308, -1e308};
    const std::string text = FormatStatusText(huge);
    EXPECT_EQ(text.size(), kStatusTextMax);
    EXPECT_EQ(text.rfind("Varkel Lock-in amplifier driver\nTime=1000000000", 0), 0u);

    // A NaN time is printed as "nan" padded to six characters. An infinite current is printed as
    // "inf" with its unit, unlike the NaN current in the first test, which became "not measured
    // yet".
    Readings odd{std::nan(""), 0, 0, INFINITY, 0, 0, 0};
    EXPECT_EQ(
        FormatStatusLine(odd).rfind("Time=   nan s, Voltage=0.0 mV, 0.000, Current=inf uA", 0), 0u);
}
