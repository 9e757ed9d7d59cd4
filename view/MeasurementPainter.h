#pragma once
// What the measurement window shows, drawn on any surface: the two-line status text and,
// from one sample on, the impedance and phase charts side by side. The window and the
// command line's plot both draw through this, so they look the same.

#include "ChartMapping.h"
#include "graph/GdiTypes.h"
#include "measure/SampleColumn.h"

class CDC;
struct Readings;
struct RunMarks;
struct SampleStore;

// The samples both charts are drawn from: count entries of each column (time in minutes,
// impedance in ohm, phase in degrees). The samples belong to the caller: plain arrays, or a
// sample store (a live run's, or a recorded run's), which has no upper limit. From a store
// of more than kSampleBlockSize samples the charts are drawn through the store's summaries,
// at a cost that stops growing with the count; up to that many, every sample is drawn.
struct SampleSeries {
    SampleColumn timeMinutes;
    SampleColumn impedance;
    SampleColumn phase;
    int count = 0;
    const SampleStore* store = nullptr;  // where the columns lie, when in a store
};
SampleSeries SeriesOf(const SampleStore& store);

// One chart's ranges: automatic (from the data) unless fixed, then drawn over
// xMin..xMax × yMin..yMax with every segment clipped to them. In plotted units: log10 ohm
// on a logarithmic impedance axis. The axes still widen a fixed range to an end tick that
// lies within about half a step of its end.
struct ChartRanges {
    bool fixed = false;
    double xMin = 0.0;
    double xMax = 1.0;
    double yMin = 0.0;
    double yMax = 1.0;
    // The user set this chart's value range (Shift+wheel): zooming or panning time keeps it
    // rather than fitting it to the samples in view, until the automatic view returns.
    bool valueHeld = false;
};

// How the two charts are looked at. The default is the automatic view.
struct ChartViews {
    ChartRanges impedance;
    ChartRanges phase;
    // The impedance chart plots log10 of the impedance, ticked and labelled in ohms. A
    // non-positive impedance has no logarithm: its point is left out and the line resumes at
    // the next point, as for any value that is not finite.
    bool logImpedance = false;
    // The time axes read the local clock from this calendar start of the run (milliseconds
    // since 1970 UTC), in the machine's time zone, rather than minutes since the start.
    bool clockTime = false;
    long long clockStartUtcMs = 0;
    // A zoomed view of a run still recording: the time axes say that the view does not
    // follow the run.
    bool notFollowing = false;
};

// Chart rectangles within the client rectangle (device pixels): 45 logical pixels down, or
// 9 below textBottom when the status text, wrapped in a narrow window, reaches lower; split
// at the middle with a 10-logical-pixel gap. pixelRatio: device pixels per logical pixel.
// Passed on unchecked: a tiny client area gives empty or inverted rectangles, which the
// chart engine refuses to draw into.
struct ChartLayout {
    CRect impedance;
    CRect phase;
};
ChartLayout LayoutCharts(const CRect& client, double pixelRatio = 1.0, int textBottom = 0);

// Draws the status text from the top-left corner of client in the surface's current font
// and colours, its lines broken to fit client's width (see FitStatusText), then the two
// charts when samples holds at least one sample. When drawn is given, it receives how each
// chart came out (not drawn without samples). Given marks, the run's events and outages are
// drawn over both charts (EventMarksPainter.h). pixelRatio: device pixels of the surface per
// logical pixel of the window, so the layout keeps its proportions on a scaled screen.
void PaintMeasurement(CDC* pDC, const CRect& client, const Readings& readings,
                      const SampleSeries& samples, const ChartViews& views = {},
                      ChartMappings* drawn = nullptr, const RunMarks* marks = nullptr,
                      double pixelRatio = 1.0);
