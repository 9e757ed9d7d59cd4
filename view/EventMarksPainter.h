#pragma once
// Event marks and outage bands drawn over a chart that has been plotted: a shaded band over
// the time each outage lasted, a thin vertical line at each event, and its note beside the
// line along the top of the plot where there is room. Plain C++ over CDC.

#include <functional>
#include <string>
#include <vector>

#include "ChartMapping.h"
#include "RunMarks.h"

class CDC;

// A note placed beside its mark: text at left, top, or nothing when there is no room.
struct MarkLabel {
    int left = 0;
    std::string text;  // the note, or its beginning and "…", or empty
};

// Where each note goes for marks at pixels xs (ascending) within a plot whose inside spans
// left..right: to the right of its line, up to the next mark's line or the plot's edge. A
// note that does not fit keeps as many whole characters as fit before "…"; without room for
// one character and "…" it is left to the readout. width measures UTF-8 text in pixels.
std::vector<MarkLabel> LayoutMarkLabels(const std::vector<int>& xs,
                                        const std::vector<std::string>& notes, int right,
                                        const std::function<int(const std::string&)>& width);

// Pixel column of an event at minutes on a drawn chart, as the engine maps time.
int MarkPixel(const ChartMapping& chart, double minutes);

// Draws marks over the chart drawn as chart (nothing when it was not drawn). Only what falls
// inside its plot frame is touched.
void DrawRunMarks(CDC* pDC, const ChartMapping& chart, const RunMarks& marks);

// Colours, for tests that look for them.
constexpr COLORREF kMarkLineColour = RGB(208, 96, 0);       // orange red
constexpr COLORREF kOutageBandColour = RGB(225, 225, 235);  // light grey-blue
