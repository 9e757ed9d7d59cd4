// A chart on a surface with more device pixels per logical pixel: its pixel constants
// (fonts, markers, tick length, background margins, the larger scale from 1000 logical
// pixels) are the logical ones times the ratio, rounded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphTestSupport.h"

namespace {

const double kOne[] = {1.0};

struct Drawn {
    BOOL plotted = FALSE;
    double scale = 0;
    int markerSize = 0;
    int labelFont = 0;                  // the first font created
    int titleFont = 0;                  // the second
    std::vector<long long> background;  // CreateRectRgn's left, top, right, bottom
    int tickLength = 0;                 // the first x tick, from the frame's top edge
};

Drawn PlotOnePoint(const CRect& rect, double ratio) {
    RecordingDC dc;
    CGraph chart(&dc, rect, ratio);
    chart.AddSeries(1, kOne, kOne, 2, 1, 1, 1, 1, nullptr, nullptr);
    chart.SetTitles("Time", "Value");
    Drawn drawn;
    drawn.plotted = chart.Plot();
    drawn.scale = chart.m_dScale;
    drawn.markerSize = g_nMarkerSize;
    std::vector<int> fonts;
    const auto& calls = dc.Calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const RecordedCall& call = calls[i];
        if (call.op == "CreateFontIndirect") fonts.push_back(static_cast<int>(call.args[1]));
        if (call.op == "CreateRectRgn" && drawn.background.empty())
            drawn.background.assign(call.args.begin() + 1, call.args.end());
        // The first x tick: the first line drawn after the frame (the labels may be measured
        // in between).
        if (call.op == "Rectangle" && drawn.tickLength == 0) {
            std::size_t j = i + 1;
            while (j + 1 < calls.size() && calls[j].op != "MoveTo") ++j;
            if (j + 1 < calls.size() && calls[j + 1].op == "LineTo")
                drawn.tickLength = static_cast<int>(calls[j + 1].args[1] - calls[j].args[1]);
        }
    }
    if (fonts.size() >= 2) {
        drawn.labelFont = fonts[0];
        drawn.titleFont = fonts[1];
    }
    return drawn;
}

TEST(PixelRatio, ConstantsAreLogicalPixelsTimesTheRatio) {
    struct Case {
        const char* what;
        CRect rect;
        double ratio;
        double scale;
        int markerSize, labelFont, titleFont;
        std::vector<long long> background;
        int tickLength;
    } const cases[] = {
        {"ratio 1", {0, 0, 250, 200}, 1.0, 1.0, 1, 12, 15, {-3, -3, 254, 205}, 3},
        {"ratio 2", {0, 0, 500, 400}, 2.0, 2.0, 2, 24, 30, {-6, -6, 508, 409}, 6},
        {"ratio 1.25", {0, 0, 300, 250}, 1.25, 1.25, 1, 15, 19, {-4, -4, 305, 256}, 4},
        // The tick length is a hundredth of the width once that is longer.
        {"ratio 2, 999.5 logical pixels wide",
         {0, 0, 1999, 900},
         2.0,
         2.0,
         2,
         24,
         30,
         {-6, -6, 2007, 909},
         19},
        {"ratio 2, 1000 logical pixels wide",
         {0, 0, 2000, 900},
         2.0,
         8.0,
         8,
         96,
         120,
         {-6, -6, 2008, 909},
         20},
        {"a ratio out of reason counts as 1",
         {0, 0, 250, 200},
         1e9,
         1.0,
         1,
         12,
         15,
         {-3, -3, 254, 205},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn drawn = PlotOnePoint(c.rect, c.ratio);
        EXPECT_TRUE(drawn.plotted);
        EXPECT_EQ(drawn.scale, c.scale);
        EXPECT_EQ(drawn.markerSize, c.markerSize);
        EXPECT_EQ(drawn.labelFont, c.labelFont);
        EXPECT_EQ(drawn.titleFont, c.titleFont);
        EXPECT_EQ(drawn.background, c.background);
        EXPECT_EQ(drawn.tickLength, c.tickLength);
    }
    g_nMarkerSize = 1;
}

}  // namespace
