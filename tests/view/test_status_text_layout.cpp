// The status text fitted to the view's width, through the recording surface: its stock font
// is 16 pixels high and a text of n characters is 7 * n * 16 / 12 pixels wide (rounded
// down), so every break below follows from the widths worked out by hand.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "graph/RecordingDC.h"
#include "view/StatusTextLayout.h"

namespace {

constexpr const char* kTitle = "Varkel Lock-in amplifier driver";  // 31 characters, 289 px
// 85 characters, 793 px. Its quantities: 13, 21, 21 and 24 characters (121, 196, 196, 224).
constexpr const char* kLine =
    "Time= 0.000 s, Voltage=0.0 mV, 0.000, Current=0.0 uA, 0.000, Impedance=0.0 Ohm, 0.000";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(StatusTextLayout, BreaksBetweenQuantitiesAndCutsOnlyWithASign) {
    struct Case {
        int width;
        std::vector<std::string> lines;
    } const cases[] = {
        {793, {kTitle, kLine}},
        {792,
         {kTitle, "Time= 0.000 s, Voltage=0.0 mV, 0.000, Current=0.0 uA, 0.000,",
          "Impedance=0.0 Ohm, 0.000"}},
        {559,
         {kTitle, "Time= 0.000 s, Voltage=0.0 mV, 0.000,",
          "Current=0.0 uA, 0.000, Impedance=0.0 Ohm, 0.000"}},
        // The title no longer fits: 23 characters and "..." are 242 px, 24 and "..." 252.
        {250,
         {"Varkel Lock-in amplifie...", "Time= 0.000 s,", "Voltage=0.0 mV, 0.000,",
          "Current=0.0 uA, 0.000,", "Impedance=0.0 Ohm, 0.000"}},
        // Narrower than one quantity: 13 characters and "..." are 149 px; a trailing space
        // goes before the sign.
        {150,
         {"Varkel Lock-i...", "Time= 0.000 s,", "Voltage=0.0 m...", "Current=0.0 u...",
          "Impedance=0.0..."}},
        // Not even the sign fits: the sign is still there, so the cut is never silent.
        {10, {"...", "...", "...", "...", "..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        RecordingDC dc;
        const std::string fitted = FitStatusText(&dc, std::string(kTitle) + "\n" + kLine, c.width);
        EXPECT_EQ(Lines(fitted), c.lines);
        for (const std::string& line : Lines(fitted)) {
            if (line.size() > 3) {
                EXPECT_LE(dc.GetTextExtentPoint(line.c_str(), static_cast<int>(line.size())).cx,
                          c.width)
                    << line;
            }
        }
    }
}

// Lines that fit are passed through as they are, empty ones included; text without a
// labelled quantity is cut, never broken.
TEST(StatusTextLayout, LinesThatFitStayAsTheyAre) {
    struct Case {
        std::string text;
        int width;
        std::string fitted;
    } const cases[] = {
        {"", 100, ""},
        {"a\n\nb", 100, "a\n\nb"},
        {"one, two, three", 1000, "one, two, three"},
        {"one, two, three four five", 150, "one, two, thr..."},
        {"A=1, 2, B=3", 70, "A=1, 2,\nB=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingDC dc;
        EXPECT_EQ(FitStatusText(&dc, c.text, c.width), c.fitted);
    }
}

}  // namespace
