// Charts of a sample store longer than a block are drawn from the store's summaries, a few
// points per pixel column. Checked against drawing every sample one by one (the same
// samples as plain arrays): for every pixel column inside each chart's frame, the topmost
// and the bottommost inked pixel are the same, over a table of shapes that could lose
// something (lone spikes, steps, unknown samples and a time jump, values without a
// logarithm, zoomed and clipped windows). Up to a block, a store's charts are the same
// picture as the arrays', pixel for pixel.

#include "ChartSamples.h"
#include "graph/RecordingDC.h"
#include "measure/MeasurementState.h"
#include "measure/SampleStore.h"
#include "platform/ImageDC.h"
#include "test_image_dc_support.h"
#include "view/MeasurementPainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

struct Sample {
    double time, impedance, phase;
};

// Each test's samples twice: as arrays (drawn one by one) and in a store (summarised).
struct TwoWays {
    ChartSamples arrays;
    std::unique_ptr<SampleStore> store = std::make_unique<SampleStore>();

    TwoWays(int n, const std::function<Sample(int)>& shape) {
        for (int k = 0; k < n; ++k) {
            const Sample s = shape(k);
            arrays.timeMinutes.push_back(s.time);
            arrays.impedance.push_back(s.impedance);
            arrays.phase.push_back(s.phase);
            AddSample(*store, s.time, s.impedance, s.phase);
        }
    }
};

QImage Paint(const SampleSeries& series, const ChartViews& views, int width, int height,
             ChartMappings* drawn) {
    QImage image(width, height, QImage::Format_RGB32);
    Readings readings;
    readings.elapsedSeconds = 12;
    readings.impedance = 25000;
    {
        CImageDC dc(image);
        dc.EraseBackground(RGB(255, 255, 255));
        PaintMeasurement(&dc, CRect{0, 0, width, height}, readings, series, views, drawn);
    }
    return image;
}

bool Inked(const QImage& image, int x, int y) { return image.pixel(x, y) != qRgb(255, 255, 255); }

// Compares the topmost and bottommost ink of each column strictly inside the chart's frame;
// returns how many columns of the reference hold ink there.
int ExpectSameColumnExtremes(const QImage& reference, const QImage& summarised,
                             const ChartMapping& chart, const std::string& name) {
    int inkedColumns = 0, mismatches = 0;
    for (int x = chart.plot.left + 1; x < chart.plot.right; ++x) {
        int extremes[2][2] = {{-1, -1}, {-1, -1}};
        const QImage* images[2] = {&reference, &summarised};
        for (int k = 0; k < 2; ++k) {
            for (int y = chart.plot.top + 1; y < chart.plot.bottom; ++y) {
                if (!Inked(*images[k], x, y)) continue;
                if (extremes[k][0] < 0) extremes[k][0] = y;
                extremes[k][1] = y;
            }
        }
        if (extremes[0][0] >= 0) ++inkedColumns;
        if (extremes[0][0] != extremes[1][0] || extremes[0][1] != extremes[1][1]) {
            if (++mismatches <= 5)
                ADD_FAILURE() << name << ": column " << x << " one by one " << extremes[0][0]
                              << ".." << extremes[0][1] << ", summarised " << extremes[1][0] << ".."
                              << extremes[1][1];
        }
    }
    EXPECT_EQ(mismatches, 0) << name;
    return inkedColumns;
}

double Noise(int k) {
    // A fixed, cheap pseudo-random value in [-1, 1) per index.
    std::uint32_t h = static_cast<std::uint32_t>(k) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h / 2147483648.0 - 1.0;
}

Sample Noisy(int k) {
    return {k * 2.0 / 60.0, 1e5 * (1.0 + 0.01 * Noise(k)), -30.0 + 0.5 * Noise(k + 7)};
}

Sample Spiky(int k) {
    Sample s = Noisy(k);
    if (k % 9973 == 17) s.impedance *= 3.0;  // lone samples far above ...
    if (k % 7919 == 3) s.impedance *= 0.3;   // ... and below the rest
    if (k % 8887 == 1) s.phase = 40.0;
    if (k % 6661 == 5) s.phase = -90.0;
    return s;
}

Sample Steps(int k) {
    return {k * 2.0 / 60.0, 1e4 * (1 + (k / 20011) % 4), 10.0 * ((k / 15013) % 3)};
}

Sample Gaps(int k) {
    Sample s = Spiky(k);
    const bool unknown =
        (k >= 40000 && k < 40050) || k % 5003 == 0 || (k >= 90000 && k < 110000) || k == 0;
    if (unknown) s.impedance = s.phase = std::nan("");
    if (k >= 120000) s.time += 500.0;  // the device was away for 500 min
    return s;
}

// Four decades, and values that have no logarithm (zero, negative) among them.
Sample Decades(int k) {
    Sample s = Noisy(k);
    s.impedance =
        std::pow(10.0, 2.0 + 2.0 * (1.0 + std::sin(k / 20000.0))) * (1.0 + 0.05 * Noise(k));
    if (k % 6007 == 0) s.impedance = 0.0;
    if (k % 7001 == 0) s.impedance = -5.0;
    if (k % 9001 == 4) s.impedance *= 20.0;
    return s;
}

// The middle tenth of the time axis, the value ranges cut to the middle of what is there
// so that lines and spikes run out of the window.
ChartViews ClippedMiddle(const SampleSeries& series, bool log) {
    ChartViews views = MiddleTenthViews(series);
    views.logImpedance = log;
    if (log) {
        // Over the values in the window that have a logarithm.
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int k = 0; k < series.count; ++k) {
            const double t = series.timeMinutes[k], z = series.impedance[k];
            if (t < views.impedance.xMin || t > views.impedance.xMax || !(z > 0)) continue;
            lo = std::min(lo, std::log10(z));
            hi = std::max(hi, std::log10(z));
        }
        views.impedance.yMin = lo;
        views.impedance.yMax = hi;
    }
    for (ChartRanges* ranges : {&views.impedance, &views.phase}) {
        const double span = ranges->yMax - ranges->yMin;
        ranges->yMin += 0.2 * span;
        ranges->yMax -= 0.3 * span;
    }
    return views;
}

ChartViews Log() {
    ChartViews views;
    views.logImpedance = true;
    return views;
}

}  // namespace

TEST(LongCharts, EachPixelColumnInksTheSameTopAndBottomAsDrawingEverySample) {
    struct Case {
        const char* name;
        int n;
        Sample (*shape)(int);
        std::function<ChartViews(const SampleSeries&)> views;
        int width;
    };
    const auto automatic = [](const SampleSeries&) { return ChartViews{}; };
    const Case cases[] = {
        {"noise", 150000, Noisy, automatic, 900},
        {"spikes", 150000, Spiky, automatic, 900},
        {"spikes, wide", 70000, Spiky, automatic, 1920},
        {"steps", 150000, Steps, automatic, 900},
        {"unknown samples and a time jump", 150000, Gaps, automatic, 900},
        {"log axis", 150000, Decades, [](const SampleSeries&) { return Log(); }, 900},
        {"zoomed, clipped", 150000, Spiky,
         [](const SampleSeries& s) { return ClippedMiddle(s, false); }, 900},
        {"zoomed, clipped, with gaps", 150000, Gaps,
         [](const SampleSeries& s) { return ClippedMiddle(s, false); }, 900},
        {"zoomed, log axis", 150000, Decades,
         [](const SampleSeries& s) { return ClippedMiddle(s, true); }, 900},
    };
    for (const Case& c : cases) {
        const TwoWays samples(c.n, c.shape);
        const SampleSeries arrays = AsSeries(samples.arrays);
        const SampleSeries store = SeriesOf(*samples.store);
        ASSERT_TRUE(samples.store->Summarised() && samples.store->timeSorted) << c.name;
        const ChartViews views = c.views(arrays);
        ChartMappings drawnArrays, drawnStore;
        const QImage reference = Paint(arrays, views, c.width, 500, &drawnArrays);
        const QImage summarised = Paint(store, views, c.width, 500, &drawnStore);
        // The same axes: the store's running extremes are the ranges a scan finds.
        for (const auto& [a, s] : {std::pair{drawnArrays.impedance, drawnStore.impedance},
                                   std::pair{drawnArrays.phase, drawnStore.phase}}) {
            ASSERT_TRUE(a.drawn && s.drawn) << c.name;
            EXPECT_EQ(a.xMin, s.xMin) << c.name;
            EXPECT_EQ(a.xMax, s.xMax) << c.name;
            EXPECT_EQ(a.yMin, s.yMin) << c.name;
            EXPECT_EQ(a.yMax, s.yMax) << c.name;
            const int inked = ExpectSameColumnExtremes(reference, summarised, a, c.name);
            // Not a comparison of two empty charts.
            EXPECT_GT(inked, (a.plot.right - a.plot.left) / 2) << c.name;
        }
    }
}

TEST(LongCharts, ASummarisedChartDrawsAFewPointsPerColumnNotEverySample) {
    const TwoWays samples(500000, Spiky);
    for (const ChartViews& views :
         {ChartViews{}, Log(), ClippedMiddle(AsSeries(samples.arrays), false)}) {
        RecordingDC dc;
        PaintMeasurement(&dc, CRect{0, 0, 1000, 600}, Readings{}, SeriesOf(*samples.store), views);
        int lines = 0;
        for (const RecordedCall& call : dc.Calls()) lines += call.op == "LineTo";
        // Two charts of under 500 columns, at most four points a column, and the few a
        // column with a spike at its edge adds.
        EXPECT_GT(lines, 500);
        EXPECT_LT(lines, 2 * 500 * 6);
    }
}

TEST(LongCharts, UpToABlockAStoresChartsAreTheArraysPicture) {
    for (const int n : {1, 1000, kSampleBlockSize}) {
        const TwoWays samples(n, Gaps);
        for (const ChartViews& views :
             {ChartViews{}, Log(), ClippedMiddle(AsSeries(samples.arrays), false)}) {
            const QImage arrays = Paint(AsSeries(samples.arrays), views, 801, 500, nullptr);
            const QImage store = Paint(SeriesOf(*samples.store), views, 801, 500, nullptr);
            EXPECT_EQ(arrays, store) << n;
        }
    }
}

// A recorded run whose times go back somewhere (a file joined from two runs) cannot be cut
// into pixel columns: past a block it is drawn sample by sample, the arrays' picture.
TEST(LongCharts, TimesThatGoBackAreDrawnSampleBySample) {
    const auto joined = [](int k) {
        Sample s = Gaps(k);
        if (k >= 50000) s.time -= 1000.0;
        return s;
    };
    const TwoWays samples(kSampleBlockSize + 5000, joined);
    ASSERT_FALSE(samples.store->timeSorted);
    for (const ChartViews& views :
         {ChartViews{}, Log(), ClippedMiddle(AsSeries(samples.arrays), false)}) {
        const QImage arrays = Paint(AsSeries(samples.arrays), views, 801, 500, nullptr);
        const QImage store = Paint(SeriesOf(*samples.store), views, 801, 500, nullptr);
        EXPECT_EQ(arrays, store);
    }
}
