// The ticks of the logarithmic ohm axis and of the clock-time axis, and that no two labels
// of any axis kind overlap however small the chart.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GraphTestSupport.h"
#include "graph/ChartText.h"
#include "graph/ClockTicks.h"
#include "graph/LogOhmTicks.h"

namespace {

// Copies the first count entries of the tick list's label array into strings. Entries past count
// are left out, so a whole list can be compared or joined.
std::vector<std::string> Labels(const TickList& ticks) {
    return std::vector<std::string>(ticks.label, ticks.label + ticks.count);
}

// Joins labels with one space between them and none at either end, so {"1k", "2k"} gives "1k 2k",
// the form of the expected strings in the tables below.
std::string Joined(const std::vector<std::string>& labels) {
    std::string text;
    for (const std::string& label : labels) text += (text.empty() ? "" : " ") + label;
    return text;
}

// 2026-12-11 00:00:00 UTC in milliseconds since 1970.
constexpr long long kDec11 = 1796947200000LL;
// Clock axis values are minutes from the start time. This factor turns them into milliseconds, as
// in the whole-second check of the clock table.
constexpr long long kMinuteMs = 60000;

}  // namespace

TEST(LogOhmTicks, FollowTheTable) {
    struct Case {
        double loOhm, hiOhm;
        const char* labels;
    };
    // Example: 100 to 10000 ohm is log range 2 to 4, two decades. So the ticks fall on 1, 2 and 5
    // times each power of ten: 100 200 500 1k 2k 5k 10k.
    const Case cases[] = {
        // Within a decade: the ordinary 1-2-5 step of the ohm values.
        {200, 700, "200 300 400 500 600 700"},
        {150, 1400, "200 400 600 800 1k 1.2k 1.4k"},  // 1400 / 150 is under ten
        {1000, 5000, "1k 2k 3k 4k 5k"},
        {9500, 10500, "9.6k 9.8k 10k 10.2k 10.4k"},
        {1000, 1001, "1k 1.0002k 1.0004k 1.0006k 1.0008k 1.001k"},
        {25000, 26000, "25k 25.2k 25.4k 25.6k 25.8k 26k"},
        // Across decades: 1, 2 and 5 times the powers of ten.
        {100, 10000, "100 200 500 1k 2k 5k 10k"},
        {120, 1500, "200 500 1k"},
        {3e5, 4e7, "500k 1M 2M 5M 10M 20M"},
        // Many decades: the powers of ten alone, then every second one.
        {1, 1e9, "1 10 100 1k 10k 100k 1M 10M 100M 1G"},
        {1e-3, 1e12, "0.01 1 100 10k 1M 100M 10G 1T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loOhm) + " to " + std::to_string(c.hiOhm) + " ohm");
        TickList ticks;
        // The axis range is given as base-10 logarithms of the ohm bounds. Level 0 is the first
        // labelling asked for, and every range in the table must be accepted at it.
        ASSERT_TRUE(LogOhmTicks(std::log10(c.loOhm), std::log10(c.hiOhm), 0, ticks));
        EXPECT_EQ(Joined(Labels(ticks)), c.labels);
    }
}

// The tick values are the logarithms, while the labels show the ohms. Range 2 to 4 is 100 to 10000
// ohm, which gives seven ticks from log10(100) = 2 up to log10(10000) = 4.
TEST(LogOhmTicks, AreAtTheLogarithmsOfTheirOhmValues) {
    TickList ticks;
    ASSERT_TRUE(LogOhmTicks(2, 4, 0, ticks));
    const double ohms[] = {100, 200, 500, 1000, 2000, 5000, 10000};
    ASSERT_EQ(ticks.count, 7);
    for (int i = 0; i < ticks.count; ++i) EXPECT_NEAR(ticks.value[i], std::log10(ohms[i]), 1e-12);
}

// Sweeps lower ends from -2 to about 9 in steps of 0.137 against widths from 1e-4 up to a full
// decade. Each range must give at least three ticks, all strictly rising and inside it, with 1e-9
// allowed for rounding.
TEST(LogOhmTicks, AnyRangeOfADecadeOrLessHoldsThreeTicksInsideIt) {
    for (double lo = -2.0; lo < 9.0; lo += 0.137) {
        for (double width : {1e-4, 0.003, 0.05, 0.2, 0.5, 0.77, 0.999, 1.0}) {
            TickList ticks;
            ASSERT_TRUE(LogOhmTicks(lo, lo + width, 0, ticks)) << lo << " + " << width;
            EXPECT_GE(ticks.count, 3) << lo << " + " << width;
            for (int i = 0; i < ticks.count; ++i) {
                EXPECT_GE(ticks.value[i], lo - 1e-9);
                EXPECT_LE(ticks.value[i], lo + width + 1e-9);
                if (i > 0) {
                    EXPECT_GT(ticks.value[i], ticks.value[i - 1]);
                }
            }
        }
    }
}

// Raises the level from 0 for as long as LogOhmTicks accepts it. Each level may give no more ticks
// than the one before, and starting from 1 << 20 lets level 0 always pass.
TEST(LogOhmTicks, HigherLevelsAreSparserUntilNoneIsLeft) {
    for (const auto& [lo, hi] : {std::pair{2.3, 2.9}, std::pair{1.0, 4.0}, std::pair{0.0, 12.0}}) {
        int previous = 1 << 20;
        int level = 0;
        TickList ticks;
        for (; level < 100 && LogOhmTicks(lo, hi, level, ticks); ++level) {
            EXPECT_LE(ticks.count, previous) << lo << ".." << hi << " level " << level;
            previous = ticks.count;
        }
        // The walk must stop before level 100, and the call that stops it must leave the list
        // empty.
        EXPECT_LT(level, 100) << "the levels never end";
        EXPECT_EQ(ticks.count, 0);
    }
}

// Equal, reversed, NaN and far-out lower bounds such as -400 are all refused. After a refusal the
// list holds no ticks.
TEST(LogOhmTicks, RefuseRangesThatAreNotOne) {
    TickList ticks;
    EXPECT_FALSE(LogOhmTicks(3, 3, 0, ticks));
    EXPECT_FALSE(LogOhmTicks(4, 3, 0, ticks));
    EXPECT_FALSE(LogOhmTicks(std::nan(""), 3, 0, ticks));
    EXPECT_FALSE(LogOhmTicks(-400, 3, 0, ticks));
    EXPECT_EQ(ticks.count, 0);
}

// FormatOhmLabel writes into a buffer of kTickLabelSize and returns the number of characters
// written. Prefixes run k, M, G, T; from 1e15 on the label falls back to exponent form, and
// 999.9999999 rounds up to 1k rather than showing 1000.
TEST(OhmLabel, UsesAPrefixFromAThousandOn) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"}, {1, "1"},       {500, "500"},    {999.9999999, "1k"},
        {1000, "1k"}, {2500, "2.5k"}, {1e6, "1M"},     {4.7e7, "47M"},
        {1e9, "1G"},  {1e14, "100T"}, {1e15, "1e+15"},
    };
    for (const auto& [ohms, text] : cases) {
        char label[kTickLabelSize];
        const int n = FormatOhmLabel(label, ohms);
        EXPECT_STREQ(label, text);
        EXPECT_EQ(n, static_cast<int>(std::string(text).size()));
    }
}

// Each case gives a UTC start in milliseconds and a range in minutes from that start. Labels show
// the time of day, and the date is written in where a new day begins, as Dec 12 in the midnight
// case.
TEST(ClockTicks, FollowTheTableInUtc) {
    struct Case {
        const char* what;
        long long startUtcMs;
        double loMinutes, hiMinutes;
        const char* labels;
    };
    const long long hour = 60 * kMinuteMs;
    const Case cases[] = {
        {"seconds", kDec11 + 10 * hour, 0, 0.75, "10:00:00 10:00:10 10:00:20 10:00:30 10:00:40"},
        {"minutes", kDec11 + 10 * hour + 7 * kMinuteMs + 500, 0, 30,
         "10:10 10:15 10:20 10:25 10:30 10:35"},
        {"hours", kDec11 + 10 * hour + 20 * kMinuteMs, 0, 300, "11:00 12:00 13:00 14:00 15:00"},
        {"crossing midnight", kDec11 + 22 * hour + 30 * kMinuteMs, 0, 180,
         "22:30 23:00 23:30 Dec 12 00:30 01:00 01:30"},
        {"a day and a half", kDec11 + 8 * hour, 0, 36 * 60, "12:00 18:00 Dec 12 06:00 12:00 18:00"},
        {"a week", kDec11 - 4 * 24 * hour + 8 * hour, 0, 7 * 24 * 60,
         "Dec 8 Dec 9 Dec 10 Dec 11 Dec 12 Dec 13 Dec 14"},
        {"eight weeks", kDec11, 0, 8 * 7 * 24 * 60, "Dec 21 Jan 4 Jan 18 Feb 1"},
        {"zoomed into day three", kDec11, 3 * 24 * 60 + 61, 3 * 24 * 60 + 125,
         "01:10 01:20 01:30 01:40 01:50 02:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickList ticks;
        ASSERT_TRUE(ClockTicks(c.loMinutes, c.hiMinutes, {AxisKind::Clock, c.startUtcMs, nullptr},
                               0, ticks));
        EXPECT_EQ(Joined(Labels(ticks)), c.labels);
        for (int i = 0; i < ticks.count; ++i) {
            EXPECT_GE(ticks.value[i], c.loMinutes);
            EXPECT_LE(ticks.value[i], c.hiMinutes);
            // On a whole second of the clock.
            const double ms = c.startUtcMs + ticks.value[i] * kMinuteMs;
            EXPECT_NEAR(std::fmod(ms, 1000.0), 0.0, 1e-3) << ticks.label[i];
        }
    }
}

// Levels from 0 upward coarsen the ticks until ClockTicks refuses one. At least two levels must be
// accepted and the walk must end before 100; empty, NaN and 1e30-minute ranges are refused at
// level 0.
TEST(ClockTicks, CoarserLevelsEndAndBadRangesAreRefused) {
    const AxisLabelling axis{AxisKind::Clock, kDec11, nullptr};
    TickList ticks;
    int level = 0;
    while (level < 100 && ClockTicks(0, 600, axis, level, ticks)) ++level;
    EXPECT_GT(level, 1);
    EXPECT_LT(level, 100);
    EXPECT_FALSE(ClockTicks(5, 5, axis, 0, ticks));
    EXPECT_FALSE(ClockTicks(0, std::nan(""), axis, 0, ticks));
    EXPECT_FALSE(ClockTicks(0, 1e30, axis, 0, ticks));
}

// Tiny charts: whatever the size and axis kind, the labels along each axis keep apart.
TEST(TickLabels, NeverOverlapInAnySize) {
    // Each kind sets the labelling of both axes and a fixed data range. A default AxisLabelling is
    // used for the plain linear axes.
    struct Kind {
        const char* what;
        AxisLabelling x, y;
        double xMin, xMax, yMin, yMax;
    };
    const Kind kinds[] = {
        {"linear", {}, {}, 0, 10000, -180, 180},
        {"log", {}, {AxisKind::LogOhm}, 0, 10000, std::log10(300), std::log10(4e7)},
        {"log within a decade",
         {},
         {AxisKind::LogOhm},
         0,
         10000,
         std::log10(9000),
         std::log10(12000)},
        {"clock", {AxisKind::Clock, kDec11 + 3600000LL * 21, nullptr}, {}, 0, 7 * 24 * 60, 0, 1},
    };
    const std::vector<double> x{0.0, 1.0};
    const std::vector<double> y{0.0, 1.0};
    for (const Kind& kind : kinds) {
        for (const CSize size :
             {CSize{90, 60}, CSize{140, 70}, CSize{200, 120}, CSize{320, 240}, CSize{640, 480}}) {
            SCOPED_TRACE(std::string(kind.what) + " " + std::to_string(size.cx) + "x" +
                         std::to_string(size.cy));
            RecordingDC dc;
            CGraph chart(&dc, CRect{0, 0, size.cx, size.cy});
            // A two-point series gives Plot something to draw; the labels come from the ranges set
            // below.
            chart.AddSeries(2, x.data(), y.data(), 0, 1, 1, 1, 1, nullptr, nullptr);
            chart.m_xLabelling = kind.x;
            chart.m_yLabelling = kind.y;
            chart.m_dXMin = kind.xMin;
            chart.m_dXMax = kind.xMax;
            chart.m_dYMin = kind.yMin;
            chart.m_dYMax = kind.yMax;
            chart.m_bFixedRange = TRUE;
            // A chart too small for a data area returns false from Plot and is skipped rather than
            // checked.
            if (!chart.Plot()) continue;  // too small for a data area: nothing is drawn
            const CRect plot = chart.m_rectPlot;
            // The labels as drawn, measured in the label font.
            ScopedFont font(&dc, MakeChartFont(12, 0));
            std::vector<CRect> xBoxes, yBoxes;
            for (const RecordedCall& call : dc.Calls()) {
                if (call.op != "TextOut") continue;
                const CSize extent =
                    MeasureText(&dc, call.text.c_str(), static_cast<int>(call.text.size()));
                const CRect box{static_cast<int>(call.args[0]), static_cast<int>(call.args[1]),
                                static_cast<int>(call.args[0]) + extent.cx,
                                static_cast<int>(call.args[1]) + extent.cy};
                (box.top > plot.bottom ? xBoxes : yBoxes).push_back(box);
            }
            EXPECT_GE(xBoxes.size(), 1u);
            EXPECT_GE(yBoxes.size(), 1u);
            // The x labels run left to right, so each box must end before the next one begins. The
            // y labels run upward, so each box must sit wholly above the one before.
            for (std::size_t i = 1; i < xBoxes.size(); ++i)
                EXPECT_LT(xBoxes[i - 1].right, xBoxes[i].left) << "x labels " << i;
            for (std::size_t i = 1; i < yBoxes.size(); ++i)
                EXPECT_LT(yBoxes[i].bottom, yBoxes[i - 1].top) << "y labels " << i;
        }
    }
}

// One impedance on a logarithmic axis: a fifth of a decade around it, ticked in ohms, rather
// than the dozen decades an empty linear range would widen to.
TEST(TickLabels, ALogarithmicAxisOverOneValueSpansAFifthOfADecade) {
    const double x[] = {0.0, 1.0};
    // Both points have the same impedance, 25 kOhm, so the data range is empty. The log kind
    // widens it by 0.1 in log10 each way, about 19.9k to 31.5k ohm, rather than by decades.
    const double y[] = {std::log10(25000.0), std::log10(25000.0)};
    RecordingDC dc;
    CGraph chart(&dc, CRect{0, 0, 400, 300});
    chart.AddSeries(2, x, y, 0, 1, 1, 1, 1, nullptr, nullptr);
    chart.m_yLabelling.kind = AxisKind::LogOhm;
    ASSERT_TRUE(chart.Plot());
    EXPECT_NEAR(chart.m_dYMin, std::log10(25000.0) - 0.1, 1e-12);
    EXPECT_NEAR(chart.m_dYMax, std::log10(25000.0) + 0.1, 1e-12);
    int ohmLabels = 0;
    // Counts drawn labels ending in k, the kilo-ohm labels; at least three must fall within the
    // widened range.
    for (const RecordedCall& call : dc.Calls())
        ohmLabels += call.op == "TextOut" && call.text.back() == 'k';
    EXPECT_GE(ohmLabels, 3);
}
