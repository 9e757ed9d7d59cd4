// The raster surface's line arithmetic, without Qt: the exact floor((a * b + c) / d) whose
// 128-bit intermediate is built from 64-bit halves, and the runs of lines whose ends lie
// anywhere in the int range, against the line's definition.

#include "platform/RasterLine.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <utility>

#include "LineByDefinition.h"

namespace {
using raster::i64;

constexpr i64 kMax = std::numeric_limits<i64>::max();
constexpr i64 kMin = std::numeric_limits<i64>::min();

struct MulAddDivCase {
    i64 a, b, c, d;
    i64 expected;  // worked out with arbitrary-precision integers
};

TEST(RasterLine, MulAddDivFloorIsExactBeyondSixtyFourBits) {
    const MulAddDivCase cases[] = {
        {0, 0, 0, 1, 0},
        {7, 3, 1, 2, 11},
        {-7, 3, 0, 2, -11},  // -10.5 rounds down
        {-6, 4, 0, 8, -3},   // exact: no rounding
        {5, 5, -26, 1, -1},
        {5, 5, -26, 2, -1},
        // The steps and offsets of lines across the whole int range.
        {-(2 * 3000000000LL - 1), 4000000000LL, 0, 2 * 3500000000LL, -3428571428LL},
        {2 * 4294967294LL, 4294967295LL, 4294967295LL, 2 * 4294967295LL, 4294967294LL},
        // Carries and borrows across the 64-bit halves.
        {i64{1} << 62, 4, -1, kMax, 2},
        {-(i64{1} << 62), 4, 1, 3, -6148914691236517205LL},
        {-(i64{1} << 62), -4, 0, 3, 6148914691236517205LL},
        {(i64{1} << 40) + 3, (i64{1} << 40) + 5, 7, (i64{1} << 41) + 1, 549755813891LL},
        {-((i64{1} << 40) + 3), (i64{1} << 40) + 5, 7, (i64{1} << 41) + 1, -549755813892LL},
        {3, -(i64{1} << 61), 0, i64{1} << 60, -6},
        // The extremes of int64.
        {kMax, kMax, 0, kMax, kMax},
        {kMin, kMax, 0, kMax, kMin},
    };
    for (const MulAddDivCase& c : cases) {
        EXPECT_EQ(raster::MulAddDivFloor(c.a, c.b, c.c, c.d), c.expected)
            << c.a << " * " << c.b << " + " << c.c << " / " << c.d;
    }
}

// Where the product fits 62 bits the cheap form is exact too: both must agree on every sign
// and rounding.
TEST(RasterLine, MulAddDivFloorAgreesWithTheSmallFormWhereItFits) {
    std::mt19937_64 random(20);
    std::uniform_int_distribution<i64> factor(-(i64{1} << 30), i64{1} << 30);
    std::uniform_int_distribution<i64> divisor(1, i64{1} << 31);
    for (int n = 0; n < 100000; ++n) {
        const i64 a = factor(random), b = factor(random), c = factor(random), d = divisor(random);
        ASSERT_EQ(raster::MulAddDivFloor(a, b, c, d), raster::MulAddDivFloorSmall(a, b, c, d))
            << a << " * " << b << " + " << c << " / " << d;
    }
}

using PixelSet = std::set<std::pair<int, int>>;

PixelSet Walked(int x0, int y0, int x1, int y1, int width, int height) {
    PixelSet pixels;
    raster::ForEachLineRun(
        x0, y0, x1, y1, width, height, [&](bool vertical, int across, int from, int to) {
            for (int p = from; p < to; ++p)
                pixels.insert(vertical ? std::pair{across, p} : std::pair{p, across});
        });
    return pixels;
}

// Every step of the line whose major coordinate lies in the image, by definition.
PixelSet ByDefinition(int x0, int y0, int x1, int y1, int width, int height) {
    PixelSet pixels;
    const i64 dx = i64{x1} - x0, dy = i64{y1} - y0;
    const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool steep = ady > adx;
    const i64 n = steep ? ady : adx, a = steep ? adx : ady;
    if (n == 0) return pixels;
    const i64 majorSign = (steep ? dy : dx) < 0 ? -1 : 1;
    const i64 minorSign = (steep ? dx : dy) < 0 ? -1 : 1;
    const i64 majorStart = steep ? y0 : x0, minorStart = steep ? x0 : y0;
    const int majorLimit = steep ? height : width, minorLimit = steep ? width : height;
    for (int major = 0; major < majorLimit; ++major) {
        const i64 i = (major - majorStart) * majorSign;
        if (i < 0 || i >= n) continue;
        const i64 minor = minorStart + minorSign * MinorOffsetByDefinition(i, a, n);
        if (minor < 0 || minor >= minorLimit) continue;
        const int m = static_cast<int>(minor);
        pixels.insert(steep ? std::pair{m, major} : std::pair{major, m});
    }
    return pixels;
}

TEST(RasterLine, LinesFromAnywhereInTheIntRangeHitTheirExactPixels) {
    constexpr int kWidth = 64, kHeight = 48;
    struct Line {
        int x0, y0, x1, y1;
    };
    const Line lines[] = {
        {0, 0, 63, 47},
        {63, 0, 0, 47},
        {5, 40, 60, 3},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
        {INT_MIN, 20, INT_MAX, 21},
        {30, INT_MIN, 31, INT_MAX},
        {-1000000000, -999999990, 1000000000, 1000000030},
        {INT_MIN, -1, 40, 30},
        {INT_MAX, 47, -5, 2},
        {-2000000000, 1234567890, 2000000000, -1234567890},
        {7, 7, 7, 7},  // no pixel: the end point is never painted
    };
    for (const Line& l : lines) {
        const PixelSet expected = ByDefinition(l.x0, l.y0, l.x1, l.y1, kWidth, kHeight);
        EXPECT_EQ(Walked(l.x0, l.y0, l.x1, l.y1, kWidth, kHeight), expected)
            << l.x0 << "," << l.y0 << " -> " << l.x1 << "," << l.y1;
    }
    // Lines that pass through the image at all do hit it: the table is not all empty sets.
    EXPECT_FALSE(ByDefinition(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWidth, kHeight).empty());
    EXPECT_FALSE(ByDefinition(INT_MIN, 20, INT_MAX, 21, kWidth, kHeight).empty());
}
}  // namespace
