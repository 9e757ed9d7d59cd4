// The view painted for a scaled screen, into real images through the image surface: at a
// device pixel ratio of 2 the text is drawn in the screen's own pixels (strokes one device
// pixel fine, not doubled into 2x2 blocks), the layout keeps its proportions, and at 640
// logical pixels wide the status text stays whole above the charts at every scale.

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ChartSamples.h"
#include "measure/MeasurementState.h"
#include "measure/StatusText.h"
#include "platform/ImageDC.h"
#include "view/MeasurementImage.h"
#include "view/StatusTextLayout.h"

namespace {

bool IsInk(QRgb pixel) { return qGray(pixel) < 128; }

// Aligned 2x2 blocks within area holding ink, and those of them whose four pixels are not
// all alike. A picture doubled from one at half the size has no such mixed block.
struct BlockCount {
    int inked = 0;
    int mixed = 0;
};
BlockCount CountBlocks(const QImage& image, const QRect& area) {
    BlockCount count;
    const QRect inside = area & image.rect();
    for (int y = inside.top() & ~1; y + 1 <= inside.bottom(); y += 2) {
        for (int x = inside.left() & ~1; x + 1 <= inside.right(); x += 2) {
            const bool a = IsInk(image.pixel(x, y)), b = IsInk(image.pixel(x + 1, y)),
                       c = IsInk(image.pixel(x, y + 1)), d = IsInk(image.pixel(x + 1, y + 1));
            if (!(a || b || c || d)) continue;
            ++count.inked;
            if (!(a && b && c && d)) ++count.mixed;
        }
    }
    return count;
}

// The narrowest horizontal run of ink in area, in pixels (0 without ink).
int NarrowestInkRun(const QImage& image, const QRect& area) {
    const QRect inside = area & image.rect();
    int narrowest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int run = 0;
        for (int x = inside.left(); x <= inside.right() + 1; ++x) {
            if (x <= inside.right() && IsInk(image.pixel(x, y))) {
                ++run;
            } else if (run > 0) {
                narrowest = narrowest == 0 ? run : std::min(narrowest, run);
                run = 0;
            }
        }
    }
    return narrowest;
}

// A week into a run, every quantity as wide as it gets in practice.
Readings LongReadings() {
    Readings r;
    r.elapsedSeconds = 604800.125;
    r.voltage = 0.12345;
    r.voltagePhase = -123.456;
    r.current = 1.23456e-3;
    r.currentPhase = -135.791;
    r.impedance = 123456.7;
    r.impedancePhase = -12.345;
    return r;
}

struct Painted {
    QImage image;
    ChartMappings drawn;
};

// The view of logical width x height painted at ratio: an image of that many device pixels.
Painted Paint(int width, int height, double ratio, const Readings& readings = LongReadings()) {
    static const ChartSamples samples = MakeChartSamples(400);
    const SampleSeries series{samples.timeMinutes.data(), samples.impedance.data(),
                              samples.phase.data(), static_cast<int>(samples.timeMinutes.size())};
    Painted painted{QImage(static_cast<int>(width * ratio), static_cast<int>(height * ratio),
                           QImage::Format_RGB32),
                    {}};
    painted.image.setDevicePixelRatio(ratio);
    RenderMeasurement(painted.image, readings, series, ChartViews(), &painted.drawn);
    return painted;
}

// Where text lies in a painted view (device pixels): the status text's two lines, and the
// time labels under the impedance chart's frame (their font is 12 logical pixels high).
struct TextAreas {
    QRect status;
    QRect timeLabels;
};
TextAreas TextIn(const Painted& p, double ratio) {
    const CRect& plot = p.drawn.impedance.plot;
    return {
        QRect(0, 0, p.image.width(), static_cast<int>(24 * ratio)),
        QRect(plot.left, plot.bottom + 2, plot.right - plot.left, static_cast<int>(12 * ratio))};
}

TEST(HighDpiPaint, TextIsDrawnInDevicePixelsNotDoubled) {
    const Painted sharp = Paint(800, 500, 2.0);
    ASSERT_TRUE(sharp.drawn.impedance.drawn);
    // What a window without device pixels shows on a screen scaled 2x: the same view at
    // 800 x 500, every pixel doubled. The measures below must tell the two apart.
    const Painted plain = Paint(800, 500, 1.0);
    const QImage doubled =
        plain.image.scaled(1600, 1000, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const TextAreas areas = TextIn(sharp, 2.0);
    for (const QRect& area : {areas.status, areas.timeLabels}) {
        SCOPED_TRACE(::testing::Message() << "area " << area.x() << "," << area.y() << " "
                                          << area.width() << "x" << area.height());
        const BlockCount blocks = CountBlocks(sharp.image, area);
        ASSERT_GT(blocks.inked, 20) << "text is there";
        // Glyph edges fall on any device pixel: most inked blocks are part ink, part paper.
        EXPECT_GT(blocks.mixed * 3, blocks.inked);
        EXPECT_EQ(NarrowestInkRun(sharp.image, area), 1);

        const BlockCount doubledBlocks = CountBlocks(doubled, area);
        ASSERT_GT(doubledBlocks.inked, 20);
        EXPECT_EQ(doubledBlocks.mixed, 0);
        EXPECT_EQ(NarrowestInkRun(doubled, area), 2);
    }
}

// The same window at scale 1 and 2: frames, data areas and the text's height in the same
// places, counted in logical pixels (within the few pixels by which a font's widths differ
// from twice those of the font half its size).
TEST(HighDpiPaint, LayoutKeepsItsProportionsAtScale2) {
    const Painted one = Paint(800, 500, 1.0);
    const Painted two = Paint(800, 500, 2.0);
    for (const auto chart : {&ChartMappings::impedance, &ChartMappings::phase}) {
        const ChartMapping& a = one.drawn.*chart;
        const ChartMapping& b = two.drawn.*chart;
        ASSERT_TRUE(a.drawn && b.drawn);
        EXPECT_NEAR(b.plot.left, 2 * a.plot.left, 8);
        EXPECT_EQ(b.plot.top, 2 * a.plot.top);
        EXPECT_NEAR(b.plot.right, 2 * a.plot.right, 2);
        EXPECT_NEAR(b.plot.bottom, 2 * a.plot.bottom, 8);
        EXPECT_NEAR(b.xFactor, 2 * a.xFactor, 0.05 * a.xFactor);
        EXPECT_NEAR(b.yFactor, 2 * a.yFactor, 0.05 * a.yFactor);
        EXPECT_EQ(b.xMin, a.xMin);
        EXPECT_EQ(b.xMax, a.xMax);
        EXPECT_EQ(b.yMin, a.yMin);
        EXPECT_EQ(b.yMax, a.yMax);
    }
    const auto inkHeight = [](const QImage& image, int rows) {
        int top = -1, bottom = -1;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (IsInk(image.pixel(x, y))) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
            }
        }
        return top < 0 ? 0 : bottom - top + 1;
    };
    const int textOne = inkHeight(one.image, 24);
    ASSERT_GT(textOne, 12);
    EXPECT_NEAR(inkHeight(two.image, 48), 2 * textOne, 3);
}

// Down to 640 logical pixels wide (and below) the status text stays whole, broken between
// its quantities where a line is too long, and at 640 the charts still start 45 logical
// pixels down.
TEST(HighDpiPaint, StatusTextStaysWholeInNarrowWindows) {
    const std::string text = FormatStatusText(LongReadings());
    std::string words = text;
    std::replace(words.begin(), words.end(), '\n', ' ');
    std::erase(words, ' ');
    for (const double ratio : {1.0, 1.25, 2.0}) {
        for (const int width : {640, 400, 250}) {
            SCOPED_TRACE(::testing::Message() << "ratio " << ratio << ", width " << width);
            QImage image(static_cast<int>(width * ratio), 10, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            CImageDC dc(image);
            const std::string fitted = FitStatusText(&dc, text, image.width());
            EXPECT_EQ(fitted.find("..."), std::string::npos) << fitted;
            std::istringstream lines(fitted);
            int count = 0;
            for (std::string line; std::getline(lines, line); ++count) {
                EXPECT_LE(dc.GetTextExtentPoint(line.c_str(), static_cast<int>(line.size())).cx,
                          image.width())
                    << line;
            }
            EXPECT_GE(count, width < 640 ? 3 : 2) << fitted;
            // The same words as the unbroken text, in the same order.
            std::string joined = fitted;
            std::replace(joined.begin(), joined.end(), '\n', ' ');
            std::erase(joined, ' ');
            EXPECT_EQ(joined, words);
        }
        const Painted painted = Paint(640, 400, ratio);
        EXPECT_EQ(painted.drawn.impedance.plot.top, static_cast<int>(std::lround(45 * ratio)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
