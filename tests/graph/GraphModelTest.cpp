// The chart model: defaults, AddSeries, element accessors, transforms and the mapping.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "GraphTestSupport.h"

namespace {

// Everything Init sets, in one line, so a test compares all of it with one expected text.
std::string InitState(const CGraph& chart) {
    // Colours are printed in hex so each byte of an RGB value stays readable: RGB(1, 2, 3) shows
    // as 30201, red in the low byte. The stream goes back to decimal before the titles, so the
    // series count and plotted flag print in decimal.
    std::ostringstream text;
    text << "x " << chart.m_dXMin << ".." << chart.m_dXMax << ", y " << chart.m_dYMin << ".."
         << chart.m_dYMax << ", scale " << chart.m_dScale << ", margins 1/" << chart.m_nXMarginDiv
         << " 1/" << chart.m_nYMarginDiv << std::hex << ", colours " << chart.m_crForeground << " "
         << chart.m_crFill << " " << chart.m_crBackground << std::dec << ", titles '"
         << chart.m_strXTitle << "' '" << chart.m_strYTitle << "', series " << chart.m_nSeries
         << ", plotted " << (chart.m_bPlotted ? 1 : 0);
    return text.str();
}

// A new chart: x and y 0..1, scale 1, margins 1/40, black on white, no titles or series.
const std::string kDefaults =
    "x 0..1, y 0..1, scale 1, margins 1/40 1/40, colours 0 ffffff ffffff, titles '' '', "
    "series 0, plotted 0";

// The constructor keeps the surface pointer and rectangle as given and every field InitState
// prints at its default. The empty call log shows that construction itself sends nothing to the
// surface.
TEST(GraphModel, NewChartHasDefaults) {
    RecordingDC dc;
    const CRect rect{5, 6, 300, 200};
    CGraph chart(&dc, rect);
    EXPECT_EQ(chart.m_pDC, &dc);
    EXPECT_EQ(chart.m_rect, rect);
    EXPECT_EQ(InitState(chart), kDefaults);
    EXPECT_TRUE(dc.Calls().empty()) << "building a chart draws nothing";
}

TEST(GraphModel, InitRestoresDefaultsButKeepsSurfaceRectAndFixedFlag) {
    RecordingDC dc;
    CGraph chart(&dc, kChartRect);
    const double x[] = {1, 2};
    // The series goes in first because AddSeries clears m_bFixedRange (see the AddSeries test
    // below), so the flag is set afterwards, and the series count of 1 makes Init's reset to 0
    // visible.
    chart.AddSeries(2, x, x, 10, 1, 1, 1, 1, nullptr, nullptr);
    // Every field Init sets, changed.
    chart.SetTitles("t", "y");
    chart.m_dXMin = -5;
    chart.m_dXMax = 5;
    chart.m_dYMin = -7;
    chart.m_dYMax = 7;
    chart.m_dScale = 4;
    chart.m_nXMarginDiv = 10;
    chart.m_nYMarginDiv = 20;
    chart.m_crForeground = RGB(9, 9, 9);
    chart.m_crFill = RGB(4, 5, 6);
    chart.m_crBackground = RGB(1, 2, 3);
    chart.m_bPlotted = TRUE;
    chart.m_bFixedRange = TRUE;
    EXPECT_EQ(InitState(chart),
              "x -5..5, y -7..7, scale 4, margins 1/10 1/20, colours 90909 60504 30201, titles "
              "'t' 'y', series 1, plotted 1");
    // Init resets only the fields InitState prints; m_bFixedRange, the surface pointer, the
    // rectangle and the series array are left as they were.
    chart.Init();
    EXPECT_EQ(InitState(chart), kDefaults);
    EXPECT_TRUE(chart.m_bFixedRange);
    EXPECT_EQ(chart.m_pDC, &dc);
    EXPECT_EQ(chart.m_rect, kChartRect);
    // Init sets m_nSeries to 0 without clearing the slots, so slot 0 still holds the record added
    // above.
    EXPECT_EQ(chart.m_series[0].nCount, 2) << "Init leaves the series records alone";
}

TEST(GraphModel, SetTitlesAssignsBoth) {
    RecordingDC dc;
    CGraph chart(&dc, kChartRect);
    chart.SetTitles("Time [min]", "Phase");
    EXPECT_EQ(chart.m_strXTitle, "Time [min]");
    EXPECT_EQ(chart.m_strYTitle, "Phase");
}

// The chart takes ten series at most. Each accepted series gets style k, so style 9 in slot 9
// shows the tenth call is still last and the ignored eleventh, with style 99, wrote nowhere.
TEST(GraphModel, TenSeriesAcceptedEleventhIgnored) {
    RecordingDC dc;
    CGraph chart(&dc, kChartRect);
    const double data[] = {0};
    for (int k = 0; k < 10; ++k) chart.AddSeries(1, data, data, k, 1, 1, 1, 1, nullptr, nullptr);
    EXPECT_EQ(chart.m_nSeries, 10);
    chart.m_bPlotted = TRUE;
    chart.m_bFixedRange = TRUE;
    chart.AddSeries(7, data, data, 99, 1, 1, 1, 1, nullptr, nullptr);
    EXPECT_EQ(chart.m_nSeries, 10);
    EXPECT_TRUE(chart.m_bPlotted) << "an ignored series changes nothing";
    EXPECT_TRUE(chart.m_bFixedRange);
    EXPECT_EQ(chart.m_series[9].nStyle, 9);
}

TEST(GraphModel, AddSeriesStoresTheRecordAndClearsPlottedAndFixedRange) {
    RecordingDC dc;
    CGraph chart(&dc, kChartRect);
    const float x[] = {1, 2, 3};
    const int y[] = {4, 5, 6};
    chart.m_bPlotted = TRUE;
    chart.m_bFixedRange = TRUE;
    // Here the x type code is 0 and the y type code is 7, the x stride is 2 and the y stride 0,
    // the x transform is null and the y transform negates.
    chart.AddSeries(3, x, y, 12, 0, 7, 2, 0, nullptr, [](double v) { return -v; });
    const GraphSeries& s = chart.m_series[0];
    EXPECT_FALSE(chart.m_bPlotted);
    EXPECT_FALSE(chart.m_bFixedRange);
    EXPECT_EQ(s.nCount, 3);
    // The record holds the caller's pointers, not copies of the arrays.
    EXPECT_EQ(s.pXData, x);
    EXPECT_EQ(s.pYData, y);
    EXPECT_EQ(s.nStyle, 12);
    EXPECT_EQ(s.pfnGetX, &GetFloat);
    EXPECT_EQ(s.pfnGetY, &GetInt);
    EXPECT_EQ(s.nXStride, 2);
    EXPECT_EQ(s.nYStride, 0);
    // A null transform is stored as Identity, so plotting can call both transforms without a null
    // check.
    EXPECT_EQ(s.pfnXTransform, &Identity);
    EXPECT_EQ(s.pfnYTransform(2.0), -2.0);
}

TEST(GraphModel, NegativeCountIsStoredAsNoPoints) {
    RecordingDC dc;
    CGraph chart(&dc, kChartRect);
    // A negative count is clamped to 0, so the null data pointers are never read.
    chart.AddSeries(-5, nullptr, nullptr, 10, 11, 11, 1, 1, nullptr, nullptr);
    EXPECT_EQ(chart.m_series[0].nCount, 0);
}

// Codes 0 to 12 each pick one accessor and any other code falls back to GetUChar. Because the
// buffer bytes are all 0xFF, signed types read -1 and unsigned types read their largest value.
// Codes 11 and 12 return the element index itself, here 1.
TEST(GraphModel, TypeCodesPickTheirAccessor) {
    // Element 1 of every buffer below, read by the accessor a code picks: all bytes 0xFF
    // except the floating-point ones, which hold 2.5.
    const std::uint8_t ones[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const float floats[] = {0.0f, 2.5f};
    const double doubles[] = {0.0, 2.5};
    struct Case {
        int nCode;
        GraphAccessor expected;
        const void* data;
        double element1;
    };
    const Case cases[] = {
        {0, GetFloat, floats, 2.5},
        {1, GetDouble, doubles, 2.5},
        {2, GetLongDouble, doubles, 2.5},
        {3, GetChar, ones, -1.0},
        {4, GetUChar, ones, 255.0},
        {5, GetShort, ones, -1.0},
        {6, GetUShort, ones, 65535.0},
        {7, GetInt, ones, -1.0},
        {8, GetUInt, ones, 4294967295.0},
        {9, GetLong, ones, -1.0},
        {10, GetULong, ones, 4294967295.0},
        {11, GetIndex, ones, 1.0},
        {12, GetIndex, ones, 1.0},
        // Codes no type has read unsigned bytes.
        {-1, GetUChar, ones, 255.0},
        {13, GetUChar, ones, 255.0},
        {std::numeric_limits<int>::min(), GetUChar, ones, 255.0},
    };
    for (const Case& c : cases) {
        RecordingDC dc;
        CGraph chart(&dc, kChartRect);
        chart.AddSeries(2, c.data, c.data, 0, c.nCode, c.nCode, 1, 1, nullptr, nullptr);
        const GraphSeries& s = chart.m_series[0];
        EXPECT_EQ(s.pfnGetX, c.expected) << "code " << c.nCode;
        EXPECT_EQ(s.pfnGetY, c.expected) << "code " << c.nCode;
        // Element 1 is read rather than element 0, so the accessor must step by its own element
        // size. For a 4-byte type, element 1 starts at byte 4.
        EXPECT_EQ(s.pfnGetX(s.pXData, 1), c.element1) << "code " << c.nCode;
        EXPECT_EQ(s.pfnGetY(s.pYData, 1), c.element1) << "code " << c.nCode;
    }
}

// Reading element 1 of two-element arrays checks each accessor's width. The 32-bit words give -1
// and 4294967295 through both the int and the long accessors, so long reads 4 bytes. The float
// case is compared with 0.1f widened, not with 0.1, because widening is exact and 0.1f differs
// from 0.1.
TEST(GraphModel, AccessorsReadSignedAndUnsignedElementsExactly) {
    const std::uint8_t bytes[] = {0x10, 0xFF};
    const std::uint16_t shorts[] = {0, 0xFFFF};
    const std::uint32_t words[] = {0, 0xFFFFFFFFu};
    const float floats[] = {0.0f, 0.1f};
    const double doubles[] = {0.0, -1e300};
    struct Case {
        const char* what;
        GraphAccessor read;
        const void* data;
        double expected;
    };
    const Case cases[] = {
        {"signed char 0xFF", GetChar, bytes, -1.0},
        {"unsigned char 0xFF", GetUChar, bytes, 255.0},
        {"short 0xFFFF", GetShort, shorts, -1.0},
        {"unsigned short 0xFFFF", GetUShort, shorts, 65535.0},
        {"int 0xFFFFFFFF", GetInt, words, -1.0},
        {"unsigned int 0xFFFFFFFF", GetUInt, words, 4294967295.0},
        {"long is 32 bits", GetLong, words, -1.0},
        {"unsigned long is 32 bits", GetULong, words, 4294967295.0},
        {"float widened exactly", GetFloat, floats, static_cast<double>(0.1f)},
        {"double", GetDouble, doubles, -1e300},
        {"long double is stored as double", GetLongDouble, doubles, -1e300},
    };
    // GetLongDouble is handed a double array and must return -1e300, so it reads a double-sized
    // element.
    for (const Case& c : cases) EXPECT_EQ(c.read(c.data, 1), c.expected) << c.what;
}

TEST(GraphModel, AccessorsReadUnalignedData) {
    // The buffer starts 8-aligned, so data at buffer + 1 puts element 1 at an odd address. Reading
    // it through a misaligned double pointer would be undefined behaviour, and the test requires
    // 2.5 to come back whole.
    alignas(8) unsigned char buffer[1 + sizeof(double) * 2] = {};
    const double value = 2.5;
    std::memcpy(buffer + 1 + sizeof(double), &value, sizeof value);
    EXPECT_EQ(GetDouble(buffer + 1, 1), 2.5);
}

TEST(GraphModel, IndexCodeWithStrideThreeNumbersPointsWithoutTouchingData) {
    // Through Plot: the x values of a code-11 series with stride 3 over null data are
    // 0, 3, 6, 9, so the auto-range spans 0 to 9.
    RecordingDC dc;
    CGraph chart(&dc, kChartRect);
    // Both axes use index codes with null data, so every value comes from the point number times
    // the stride. On x, points 0 to 3 with stride 3 give 0, 3, 6 and 9.
    chart.AddSeries(4, nullptr, nullptr, 0, 11, 12, 3, 1, nullptr, nullptr);
    ASSERT_TRUE(chart.Plot());
    // The index accessor returns the index it is given and never touches the data pointer, so null
    // is accepted here.
    EXPECT_EQ(chart.m_series[0].pfnGetX(nullptr, 9), 9.0);
    // 0..9 steps by 2; the tick 8 lies within 10/19 of a step of 9, so 9 stays the end.
    EXPECT_EQ(chart.m_dXMin, 0.0);
    EXPECT_EQ(chart.m_dXMax, 9.0);
    // y: indexes 0..3 with stride 1; 0..3 steps by 1 with ticks 0..3.
    EXPECT_EQ(chart.m_dYMin, 0.0);
    EXPECT_EQ(chart.m_dYMax, 3.0);
}

double Log10(double v) { return std::log10(v); }

TEST(GraphModel, TransformsApplyBeforeRangesAndMapping) {
    // x 1..1e10 through log10 is 0..10; a null transform is Identity on y.
    const double x[] = {1.0, 1e10};
    const double y[] = {0.0, 10.0};
    RecordingDC withNull, withIdentity;
    CGraph a(&withNull, kChartRect);
    CGraph b(&withIdentity, kChartRect);
    // Chart a passes a null y transform and chart b passes Identity. Equal draw logs show the two
    // are treated alike.
    a.AddSeries(2, x, y, 10, 1, 1, 1, 1, Log10, nullptr);
    b.AddSeries(2, x, y, 10, 1, 1, 1, 1, Log10, Identity);
    ASSERT_TRUE(a.Plot());
    ASSERT_TRUE(b.Plot());
    // The x range is 0..10 rather than 1..1e10, so the transform is applied before auto-ranging.
    EXPECT_EQ(a.m_dXMin, 0.0);
    EXPECT_EQ(a.m_dXMax, 10.0);
    EXPECT_EQ(withNull.Log(), withIdentity.Log());
    // Point (0, 0) maps to the lower-left pixel (30, 195) and point (10, 10) to (390, 5). Each
    // point gets a line from the current position and a small rectangle around the pixel.
    EXPECT_EQ(SeriesLog(withNull),
              (std::vector<std::string>{
                  "MoveTo(30,195)", "LineTo(30,195)", "Rectangle(29,194,32,197)", "MoveTo(30,195)",
                  "LineTo(390,5)", "Rectangle(389,4,392,7)", "MoveTo(390,5)"}));
}

TEST(GraphModel, MapTruncatesTowardZero) {
    RecordingDC dc;
    CGraph chart(&dc, kChartRect);
    // With origin 0, minimum 0 and factor 1, MapX returns the value itself converted to int,
    // truncated toward zero. MapY returns the negated value, because pixel y grows downward.
    chart.m_dXMin = 0;
    chart.m_dXFactor = 1;
    chart.m_nOriginX = 0;
    chart.m_dYMin = 0;
    chart.m_dYFactor = 1;
    chart.m_nOriginY = 0;
    struct Case {
        double v;
        int x;  // MapX
        int y;  // MapY = -v truncated
    };
    // Truncation toward zero turns -2.7 into -2, not -3, and both 0.999 and -0.999 land on pixel
    // 0.
    const Case cases[] = {{-2.7, -2, 2}, {2.7, 2, -2}, {0.999, 0, 0}, {-0.999, 0, 0}, {5.0, 5, -5}};
    for (const Case& c : cases) {
        EXPECT_EQ(chart.MapX(c.v), c.x) << c.v;
        EXPECT_EQ(chart.MapY(c.v), c.y) << c.v;
    }
}

TEST(GraphModel, MapClampsValuesBeyondAnyPixel) {
    RecordingDC dc;
    CGraph chart(&dc, kChartRect);
    // A factor of 1e300 times a value of 1e300 overflows to infinity. Converting that to int would
    // be undefined, so the result is clamped to plus or minus 1e9. MapY(1e300) gives the negative
    // bound because y is inverted.
    chart.m_dXFactor = 1e300;
    chart.m_dYFactor = 1e300;
    chart.m_nOriginX = 10;
    chart.m_nOriginY = 10;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(chart.MapX(1e300), 1000000000);
    EXPECT_EQ(chart.MapX(-1e300), -1000000000);
    EXPECT_EQ(chart.MapX(inf), 1000000000);
    EXPECT_EQ(chart.MapY(1e300), -1000000000);
    // NaN gets no clamp direction from its value and lands on -1e9 on both axes.
    EXPECT_EQ(chart.MapX(std::nan("")), -1000000000);
    EXPECT_EQ(chart.MapY(std::nan("")), -1000000000);
}

}  // namespace
