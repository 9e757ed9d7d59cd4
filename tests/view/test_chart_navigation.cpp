// Looking closer at the charts without a window: the mapping the painter reports for each
// chart, the logarithmic impedance axis, zoom and pan arithmetic, the nearest sample by time
// and the readout's words.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graph/RecordingDC.h"
#include "measure/MeasurementState.h"
#include "view/ChartNavigation.h"
#include "view/MeasurementPainter.h"
#include "view/SampleReadout.h"
#include "view/ValueRangeBetween.h"

namespace {

// Two charts as a 1000-pixel-wide window might draw them: time 0..100 min at 4 px/min on
// both; impedance 0..50 ohm at 8 px/ohm, phase -10..10 at 20 px/degree; y origin at 450.
ChartMappings TwoCharts() {
    ChartMappings drawn;
    drawn.impedance = {true, 0, 100, 0, 50, 4, 8, 50, 450, CRect{40, 0, 460, 460}};
    drawn.phase = {true, 0, 100, -10, 10, 4, 20, 560, 450, CRect{550, 0, 970, 460}};
    return drawn;
}

// MapX/MapY of the chart engine: truncation toward zero, no rounding.
int PixelX(const ChartMapping& m, double x) {
    return static_cast<int>((x - m.xMin) * m.xFactor + m.originX);
}
int PixelY(const ChartMapping& m, double y) {
    return static_cast<int>(m.originY - (y - m.yMin) * m.yFactor);
}

bool Drew(const RecordingDC& dc, const std::string& call) {
    const std::vector<std::string> log = dc.Log();
    return std::find(log.begin(), log.end(), call) != log.end();
}

std::string LineTo(int x, int y) {
    return "LineTo(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

struct Samples {
    std::vector<double> time, impedance, phase;
    SampleSeries Series() const {
        return {time.data(), impedance.data(), phase.data(), static_cast<int>(time.size())};
    }
};

}  // namespace

TEST(PaintedMapping, IsTheMappingEverySampleWasDrawnWith) {
    const Samples s{{0, 1.5, 3, 4.5}, {120, 380, 250, 300}, {-20, -35, -30, -25}};
    RecordingDC dc;
    ChartMappings drawn;
    PaintMeasurement(&dc, CRect{0, 0, 800, 600}, Readings(), s.Series(), ChartViews(), &drawn);
    ASSERT_TRUE(drawn.impedance.drawn);
    ASSERT_TRUE(drawn.phase.drawn);
    for (std::size_t i = 0; i < s.time.size(); ++i) {
        EXPECT_TRUE(Drew(dc, LineTo(PixelX(drawn.impedance, s.time[i]),
                                    PixelY(drawn.impedance, s.impedance[i]))))
            << "impedance sample " << i;
        EXPECT_TRUE(
            Drew(dc, LineTo(PixelX(drawn.phase, s.time[i]), PixelY(drawn.phase, s.phase[i]))))
            << "phase sample " << i;
    }
    // The frames: the impedance chart's inside the left half, the phase chart's in the right.
    EXPECT_TRUE(Drew(dc, "Rectangle(" + std::to_string(drawn.impedance.plot.left) + "," +
                             std::to_string(drawn.impedance.plot.top) + "," +
                             std::to_string(drawn.impedance.plot.right + 1) + "," +
                             std::to_string(drawn.impedance.plot.bottom + 1) + ")"));
    EXPECT_LE(drawn.impedance.plot.right, 395);
    EXPECT_GE(drawn.phase.plot.left, 405);
    // Automatic ranges take in every sample.
    EXPECT_LE(drawn.impedance.yMin, 120);
    EXPECT_GE(drawn.impedance.yMax, 380);
    EXPECT_LE(drawn.phase.xMin, 0);
    EXPECT_GE(drawn.phase.xMax, 4.5);
}

TEST(PaintedMapping, NothingMapsWithoutSamplesOrRoom) {
    const Samples s{{0, 1}, {1, 2}, {3, 4}};
    struct Case {
        const char* name;
        CRect client;
        int count;
    } const cases[] = {{"no samples", {0, 0, 800, 600}, 0}, {"too small", {0, 0, 60, 70}, 2}};
    for (const Case& c : cases) {
        RecordingDC dc;
        ChartMappings drawn;
        drawn.impedance.drawn = drawn.phase.drawn = true;  // whatever a caller held before
        SampleSeries series = s.Series();
        series.count = c.count;
        PaintMeasurement(&dc, c.client, Readings(), series, ChartViews(), &drawn);
        EXPECT_FALSE(drawn.impedance.drawn) << c.name;
        EXPECT_FALSE(drawn.phase.drawn) << c.name;
    }
}

TEST(PaintedMapping, FixedRangesAreKeptWhenNoEndTickLiesBeyondThem) {
    const Samples s{{0, 10, 20}, {100, 200, 300}, {0, 5, 10}};
    ChartViews views;
    // Every end lies within half a step inside of its last tick: none is widened.
    views.impedance = {true, 5, 15, 150, 250};
    views.phase = {true, 5, 15, 2, 8};
    RecordingDC dc;
    ChartMappings drawn;
    PaintMeasurement(&dc, CRect{0, 0, 800, 600}, Readings(), s.Series(), views, &drawn);
    const ChartMapping& z = drawn.impedance;
    EXPECT_EQ(z.xMin, 5);
    EXPECT_EQ(z.xMax, 15);
    EXPECT_EQ(z.yMin, 150);
    EXPECT_EQ(z.yMax, 250);
    EXPECT_EQ(drawn.phase.yMin, 2);
    EXPECT_EQ(drawn.phase.yMax, 8);
    EXPECT_DOUBLE_EQ(z.DataX(z.originX), 5);
    EXPECT_DOUBLE_EQ(z.DataY(z.originY), 150);
}

TEST(PaintedMapping, LogarithmicImpedanceAxisPlotsLog10AndLeavesOutWhatHasNone) {
    // 0 and -5 ohm have no logarithm: the axis spans the logarithms of 10 to 1000 only.
    const Samples s{{0, 1, 2, 3, 4}, {10, 0, 1000, -5, 100}, {1, 2, 3, 4, 5}};
    ChartViews views;
    views.logImpedance = true;
    RecordingDC dc;
    ChartMappings drawn;
    PaintMeasurement(&dc, CRect{0, 0, 800, 600}, Readings(), s.Series(), views, &drawn);
    EXPECT_EQ(drawn.impedance.yMin, 1);
    EXPECT_EQ(drawn.impedance.yMax, 3);
    EXPECT_TRUE(
        Drew(dc, LineTo(PixelX(drawn.impedance, 4), PixelY(drawn.impedance, 2))));  // 100 ohm
    // Titled as logarithmic, ticked in ohms: 1-2-5 across the two decades.
    std::vector<std::string> texts;
    for (const RecordedCall& call : dc.Calls()) texts.push_back(call.text);
    for (const char* text : {"Impedance (Ohm, log)", "10", "20", "50", "100", "200", "500", "1k"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    // The phase chart is untouched by it.
    EXPECT_LE(drawn.phase.yMin, 1);
    EXPECT_GE(drawn.phase.yMax, 5);
}

TEST(ChartNavigation, FindsTheChartUnderThePointer) {
    const ChartMappings drawn = TwoCharts();
    struct Case {
        int x, y;
        ChartId chart;
    } const cases[] = {{100, 200, ChartId::Impedance}, {40, 0, ChartId::Impedance},
                       {460, 460, ChartId::Impedance}, {461, 200, ChartId::None},
                       {600, 200, ChartId::Phase},     {970, 461, ChartId::None},
                       {20, 200, ChartId::None}};
    for (const Case& c : cases) EXPECT_EQ(ChartAt(drawn, c.x, c.y), c.chart) << c.x << "," << c.y;
    ChartMappings undrawn = drawn;
    undrawn.impedance.drawn = false;
    EXPECT_EQ(ChartAt(undrawn, 100, 200), ChartId::None);
}

TEST(ChartNavigation, WheelZoomsTimeOnBothChartsAroundThePointer) {
    const ChartMappings drawn = TwoCharts();
    // 25 min lies at 50 + 25 * 4 = 150 px; zooming in by 0.8 keeps it there.
    const ChartViews once = ZoomTime(ChartViews(), drawn, ChartId::Impedance, 150, 0.8);
    for (const ChartRanges* r : {&once.impedance, &once.phase}) {
        EXPECT_TRUE(r->fixed);
        EXPECT_DOUBLE_EQ(r->xMin, 5);
        EXPECT_DOUBLE_EQ(r->xMax, 85);
    }
    // The value axes stay as they were drawn.
    EXPECT_EQ(once.impedance.yMin, 0);
    EXPECT_EQ(once.impedance.yMax, 50);
    EXPECT_EQ(once.phase.yMin, -10);
    EXPECT_EQ(once.phase.yMax, 10);
    // The next turn starts from the range asked for, read through the picture on screen.
    const ChartViews twice = ZoomTime(once, drawn, ChartId::Phase, 560 + 100, 0.8);
    EXPECT_DOUBLE_EQ(twice.phase.xMin, 9);
    EXPECT_DOUBLE_EQ(twice.phase.xMax, 73);
    EXPECT_DOUBLE_EQ(twice.impedance.xMin, 9);
    // Out again by 1 / 0.8.
    const ChartViews out = ZoomTime(once, drawn, ChartId::Impedance, 150, 1.25);
    EXPECT_DOUBLE_EQ(out.impedance.xMin, 0);
    EXPECT_DOUBLE_EQ(out.impedance.xMax, 100);
}

TEST(ChartNavigation, ShiftWheelZoomsOnlyThatChartsValueAxis) {
    const ChartMappings drawn = TwoCharts();
    // 250 px on the phase chart is -10 + (450 - 250) / 20 = 0 degrees.
    const ChartViews zoomed = ZoomValue(ChartViews(), drawn, ChartId::Phase, 250, 0.5);
    EXPECT_DOUBLE_EQ(zoomed.phase.yMin, -5);
    EXPECT_DOUBLE_EQ(zoomed.phase.yMax, 5);
    EXPECT_EQ(zoomed.phase.xMin, 0);
    EXPECT_EQ(zoomed.phase.xMax, 100);
    EXPECT_EQ(zoomed.impedance.yMin, 0);
    EXPECT_EQ(zoomed.impedance.yMax, 50);
}

TEST(ChartNavigation, DraggingMovesTheDataWithThePointer) {
    const ChartMappings drawn = TwoCharts();
    // 40 px right is 10 min earlier on both charts; 16 px down is 2 ohm higher on a chart
    // whose value range the user has set, and nothing on one that fits its samples.
    ChartViews held;
    held.impedance = {true, 0, 100, 0, 50, true};
    const ChartViews panned = Pan(held, drawn, ChartId::Impedance, 40, 16);
    EXPECT_DOUBLE_EQ(panned.impedance.xMin, -10);
    EXPECT_DOUBLE_EQ(panned.impedance.xMax, 90);
    EXPECT_DOUBLE_EQ(panned.phase.xMin, -10);
    EXPECT_DOUBLE_EQ(panned.phase.xMax, 90);
    EXPECT_DOUBLE_EQ(panned.impedance.yMin, 2);
    EXPECT_DOUBLE_EQ(panned.impedance.yMax, 52);
    EXPECT_EQ(panned.phase.yMin, -10);
    EXPECT_EQ(panned.phase.yMax, 10);

    const ChartViews fitting = Pan(ChartViews(), drawn, ChartId::Impedance, 40, 16);
    EXPECT_DOUBLE_EQ(fitting.impedance.xMin, -10);
    EXPECT_EQ(fitting.impedance.yMin, 0);
    EXPECT_EQ(fitting.impedance.yMax, 50);
}

TEST(ValueRange, OfTheSamplesBetweenTwoTimes) {
    const double nan = std::nan("");
    // Sorted times; an unknown value at 3 and a non-positive impedance at 4.
    const Samples s{{0, 1, 2, 3, 4, 5, 6}, {10, 30, 20, nan, -1, 40, 5}, {1, -2, 3, 4, nan, 6, 7}};
    struct Case {
        ChartId chart;
        bool log;
        double t0, t1;
        bool found;
        double lo, hi;
    } const cases[] = {
        {ChartId::Impedance, false, 0, 6, true, -1, 40},
        {ChartId::Impedance, false, 1, 2, true, 20, 30},     // both ends belong to it
        {ChartId::Impedance, false, 2.5, 3.5, false, 0, 0},  // only an unknown value
        {ChartId::Impedance, false, 6.5, 9, false, 0, 0},    // after the last sample
        {ChartId::Impedance, false, 1.2, 1.8, false, 0, 0},  // between two samples
        {ChartId::Impedance, true, 0, 6, true, std::log10(5), std::log10(40)},
        {ChartId::Impedance, true, 4, 4, false, 0, 0},  // -1 ohm has no logarithm
        {ChartId::Phase, true, 0, 6, true, -2, 7},      // the phase is never logarithmic
        {ChartId::Phase, false, 3.5, 4.5, false, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool sorted : {true, false}) {
            SCOPED_TRACE(std::to_string(c.t0) + ".." + std::to_string(c.t1) +
                         (sorted ? " bisected" : " scanned"));
            const ValueExtent e = ValueRangeBetween(s.Series(), c.chart, c.log, sorted, c.t0, c.t1);
            EXPECT_EQ(e.found, c.found);
            if (e.found && c.found) {
                EXPECT_DOUBLE_EQ(e.lo, c.lo);
                EXPECT_DOUBLE_EQ(e.hi, c.hi);
            }
        }
    }
    // Times out of order are scanned whole.
    const Samples shuffled{{5, 0, 9, 2}, {1, 2, 3, 4}, {0, 0, 0, 0}};
    const ValueExtent e =
        ValueRangeBetween(shuffled.Series(), ChartId::Impedance, false, false, 1, 6);
    EXPECT_TRUE(e.found);
    EXPECT_EQ(e.lo, 1);
    EXPECT_EQ(e.hi, 4);
}

TEST(ChartNavigation, TimeZoomFitsTheValuesInViewUnlessTheUserSetThem) {
    const ChartMappings drawn = TwoCharts();
    // Impedance rising 0.5 ohm a minute, phase falling; times 0..100 min.
    Samples s;
    for (int i = 0; i <= 100; ++i) {
        s.time.push_back(i);
        s.impedance.push_back(0.5 * i);
        s.phase.push_back(10 - 0.2 * i);
    }
    const FitSamples fit{s.Series(), true};
    // Zoom in by half around 25 min (150 px): 12.5 .. 62.5 min in view.
    const ChartViews zoomed = ZoomTime(ChartViews(), drawn, ChartId::Impedance, 150, 0.5, fit);
    EXPECT_DOUBLE_EQ(zoomed.impedance.xMin, 12.5);
    EXPECT_DOUBLE_EQ(zoomed.impedance.yMin, 6.5);  // the samples at 13 .. 62 min
    EXPECT_DOUBLE_EQ(zoomed.impedance.yMax, 31);
    EXPECT_DOUBLE_EQ(zoomed.phase.yMin, 10 - 0.2 * 62);
    EXPECT_DOUBLE_EQ(zoomed.phase.yMax, 10 - 0.2 * 13);

    // Shift+wheel sets the impedance range: the next time zoom keeps it, the phase fits.
    const ChartViews set = ZoomValue(zoomed, drawn, ChartId::Impedance, 250, 0.5);
    EXPECT_TRUE(set.impedance.valueHeld);
    EXPECT_FALSE(set.phase.valueHeld);
    const ChartViews again = ZoomTime(set, drawn, ChartId::Impedance, 250, 0.5, fit);
    EXPECT_EQ(again.impedance.yMin, set.impedance.yMin);
    EXPECT_EQ(again.impedance.yMax, set.impedance.yMax);
    EXPECT_NE(again.phase.yMin, set.phase.yMin);
    EXPECT_TRUE(again.impedance.valueHeld);

    // No sample in view: the value axes stay as they were; one sample: a band around it.
    ChartViews narrow = zoomed;
    narrow.impedance.xMin = narrow.phase.xMin = 20.2;
    narrow.impedance.xMax = narrow.phase.xMax = 20.8;
    const ChartViews empty = FitValuesToTimes(narrow, fit);
    EXPECT_EQ(empty.impedance.yMin, zoomed.impedance.yMin);
    narrow.impedance.xMax = narrow.phase.xMax = 21.5;
    const ChartViews single = FitValuesToTimes(narrow, fit);
    EXPECT_LT(single.impedance.yMin, 10.5);
    EXPECT_GT(single.impedance.yMax, 10.5);
    EXPECT_LT(single.impedance.yMax - single.impedance.yMin, 0.2);
}

TEST(PaintedMapping, TimeTitleSaysClockTimeAndThatAZoomedLiveViewDoesNotFollow) {
    const Samples s{{0, 60, 120}, {100, 200, 300}, {1, 2, 3}};
    ChartViews views;
    views.clockTime = true;
    views.clockStartUtcMs = 1796947200000LL;  // 2026-12-11 00:00 UTC
    views.notFollowing = true;
    RecordingDC dc;
    PaintMeasurement(&dc, CRect{0, 0, 1000, 600}, Readings(), s.Series(), views);
    int titles = 0;
    int clockLabels = 0;
    for (const RecordedCall& call : dc.Calls()) {
        titles +=
            call.text == "Local time   (Zoomed: not following the run - Home returns to live)";
        // "hh:mm" or a date: whatever the machine's zone, never minutes like "120".
        clockLabels += call.op == "TextOut" && call.text.size() == 5 && call.text[2] == ':';
    }
    EXPECT_EQ(titles, 2);
    EXPECT_GE(clockLabels, 4);
}

TEST(ChartNavigation, ZoomStopsAtItsLimitsAndNeedsADrawing) {
    const ChartMappings drawn = TwoCharts();
    const ChartViews deep = ZoomTime(ChartViews(), drawn, ChartId::Impedance, 150, 1e-9);
    const double width = deep.impedance.xMax - deep.impedance.xMin;
    EXPECT_GE(
        width,
        1e-4 * std::max(std::fabs(deep.impedance.xMin), std::fabs(deep.impedance.xMax)) * 0.999);
    EXPECT_LT(width, 1e-2);
    EXPECT_LE(deep.impedance.xMin, 25);
    EXPECT_GE(deep.impedance.xMax, 25);
    // No further in than that, and not out beyond any measured value.
    const ChartViews deeper = ZoomTime(deep, drawn, ChartId::Impedance, 150, 0.5);
    EXPECT_DOUBLE_EQ(deeper.impedance.xMax - deeper.impedance.xMin, width);
    const ChartViews far = ZoomTime(ChartViews(), drawn, ChartId::Impedance, 150, 1e200);
    EXPECT_FALSE(far.impedance.fixed);
    // Without a drawn chart under the pointer nothing changes.
    ChartMappings undrawn = drawn;
    undrawn.phase.drawn = false;
    EXPECT_FALSE(ZoomTime(ChartViews(), undrawn, ChartId::Impedance, 150, 0.8).impedance.fixed);
    EXPECT_FALSE(ZoomValue(ChartViews(), drawn, ChartId::None, 150, 0.8).impedance.fixed);
}

TEST(ChartNavigation, WheelNotchesZoomByFourFifths) {
    struct Case {
        int delta;
        double factor;
    } const cases[] = {{120, 0.8}, {-120, 1.25}, {240, 0.64}, {60, std::sqrt(0.8)}, {0, 1.0}};
    for (const Case& c : cases) EXPECT_NEAR(WheelZoomFactor(c.delta), c.factor, 1e-12) << c.delta;
}

TEST(ChartNavigation, LogarithmicAxisCarriesAFixedImpedanceRangeIntoItsUnits) {
    const Samples s{{0, 1, 2, 3}, {0, 10, 100, -3}, {0, 0, 0, 0}};
    ChartViews views;
    views.impedance = {true, 0, 10, 10, 1000};
    const ChartViews logged = WithLogImpedance(views, true, s.Series());
    EXPECT_TRUE(logged.logImpedance);
    EXPECT_DOUBLE_EQ(logged.impedance.yMin, 1);
    EXPECT_DOUBLE_EQ(logged.impedance.yMax, 3);
    EXPECT_EQ(logged.impedance.xMax, 10);
    const ChartViews back = WithLogImpedance(logged, false, s.Series());
    EXPECT_FALSE(back.logImpedance);
    EXPECT_NEAR(back.impedance.yMin, 10, 1e-9);
    EXPECT_NEAR(back.impedance.yMax, 1000, 1e-9);
    // From 0 ohm up there is no logarithm: the positive samples' extent, 10 to 100 ohm.
    views.impedance.yMin = 0;
    const ChartViews fromZero = WithLogImpedance(views, true, s.Series());
    EXPECT_DOUBLE_EQ(fromZero.impedance.yMin, 1);
    EXPECT_DOUBLE_EQ(fromZero.impedance.yMax, 2);
    // An automatic view only changes its axis.
    const ChartViews automatic = WithLogImpedance(ChartViews(), true, s.Series());
    EXPECT_TRUE(automatic.logImpedance);
    EXPECT_FALSE(automatic.impedance.fixed);
}

TEST(SampleReadout, NearestSampleByTime) {
    const std::vector<double> sorted = {0, 1, 2, 4, 8};
    const std::vector<double> unsorted = {5, 1, 9, 3};
    struct Case {
        const std::vector<double>* times;
        bool isSorted;
        double minutes;
        int index;
    } const cases[] = {
        {&sorted, true, -5, 0},   {&sorted, true, 0, 0},
        {&sorted, true, 0.5, 0},  // a tie: the earlier
        {&sorted, true, 0.6, 1},  {&sorted, true, 3, 2},
        {&sorted, true, 3.1, 3},  {&sorted, true, 8, 4},
        {&sorted, true, 1e9, 4},  {&unsorted, false, 2, 1},
        {&unsorted, false, 8, 2}, {&unsorted, false, 4.2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NearestSampleByTime(c.times->data(), static_cast<int>(c.times->size()), c.minutes,
                                      c.isSorted),
                  c.index)
            << c.minutes;
    }
    EXPECT_EQ(NearestSampleByTime(nullptr, 0, 1.0, true), -1);
}

TEST(SampleReadout, UnknownSamplesArePassedOverAsTheChartsPassOverThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first sample of a run and the first after an outage pair with nothing measured.
    const std::vector<double> times = {0, 1, 2, 10, 11};
    const std::vector<double> values = {nan, 5, 6, nan, 7};
    const std::vector<double> none = {nan, nan, nan, nan, nan};
    struct Case {
        double minutes;
        int index;
    } const cases[] = {{-1, 1}, {0, 1}, {2.1, 2}, {6, 2}, {6.6, 4}, {10, 4}, {99, 4}};
    for (const bool sorted : {true, false}) {
        for (const Case& c : cases) {
            EXPECT_EQ(NearestSampleByTime(times.data(), 5, c.minutes, sorted, values.data()),
                      c.index)
                << c.minutes << (sorted ? " sorted" : " unsorted");
        }
        EXPECT_EQ(NearestSampleByTime(times.data(), 5, 3, sorted, none.data()), -1);
    }
}

TEST(SampleReadout, AWeekBisectedFindsWhatAFullComparisonFinds) {
    std::vector<double> week(302400);
    for (std::size_t i = 0; i < week.size(); ++i)
        week[i] = static_cast<double>(i * 2) * 0.016666666666666666;
    for (double minutes : {-1.0, 0.0, 0.017, 1234.5678, 5040.0, 10079.9, 10080.0, 20000.0}) {
        EXPECT_EQ(NearestSampleByTime(week.data(), 302400, minutes, true),
                  NearestSampleByTime(week.data(), 302400, minutes, false))
            << minutes;
    }
}

TEST(SampleReadout, SaysTheTimeTwoWaysAndTheValue) {
    struct Case {
        ChartId chart;
        double minutes, value;
        const char* text;
    } const cases[] = {
        {ChartId::Impedance, 12.35, 25000, "Time 12.350 min (0:12:21), Impedance 25000 Ohm"},
        {ChartId::Phase, 0.5, 27.75, "Time 0.500 min (0:00:30), Phase 27.75"},
        {ChartId::Impedance, 10080, 1.234567e6,
         "Time 10080.000 min (168:00:00), Impedance 1.23457e+06 Ohm"},
        {ChartId::Phase, 2 * 0.016666666666666666, -40.25,
         "Time 0.033 min (0:00:02), Phase -40.25"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatSampleReadout(c.chart, c.minutes, c.value), c.text);
}
