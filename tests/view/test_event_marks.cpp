// Where event marks and outages go on a chart: notes placed beside their lines and shortened
// (never over the next mark), outages turned into spans of the run's minutes, and which mark
// the pointer is on.

#include <gtest/gtest.h>

#include "view/EventMarksPainter.h"
#include "view/EventReadout.h"
#include "view/RunMarks.h"

namespace {
// Every code point is 6 pixels wide, "…" included.
int Width(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the other bytes are counted.
    // "Ж" is two bytes and counts once, and "…" is three bytes and also counts once, so either one
    // is 6 pixels wide.
    int points = 0;
    for (const char c : text) points += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return points * 6;
}

// At 50 pixels a minute from originX 100, minute 1.0 falls on pixel 150 and minute 1.1 on pixel
// 155. EventNearPixel only searches this chart while drawn is true.
ChartMapping Chart() {
    ChartMapping chart;
    chart.drawn = true;
    chart.xMin = 0.0;
    chart.xMax = 10.0;
    chart.xFactor = 50.0;  // 50 pixels a minute
    chart.originX = 100;
    chart.plot = {100, 20, 600, 300};
    return chart;
}
}  // namespace

// In "cut before the next line" the note may span pixels 103 to 156. "added s…" is 8 code points,
// 48 pixels; one more character would need 54. In "the plot's edge" the note starts at 563, and
// "heate…" ends at 599, inside the 600 bound. In "no room" only 3 pixels are free, so the note is
// dropped.
TEST(EventMarkLabels, ANoteTakesTheRoomUpToTheNextMarkAndIsShortenedOrLeftOut) {
    struct Case {
        const char* name;
        std::vector<int> xs;
        std::vector<std::string> notes;
        std::vector<std::string> shown;
    } const cases[] = {
        {"room for all", {100, 300}, {"salt", "heater"}, {"salt", "heater"}},
        // 100 + 3 .. 160 - 4: 53 pixels, eight characters and "…".
        {"cut before the next line",
         {100, 160},
         {"added salt to the cell", "x"},
         {"added s\xE2\x80\xA6", "x"}},
        {"whole characters of any script",
         {100, 160},
         {"\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96", ""},
         {"\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xE2\x80\xA6", ""}},
        {"no room: left to the readout", {100, 110}, {"salt", "heater"}, {"", "heater"}},
        {"the plot's edge bounds the last", {560}, {"heater switched on"}, {"heate\xE2\x80\xA6"}},
        {"a bare mark has no note", {100}, {""}, {""}},
        {"two marks on one pixel: the later speaks", {200, 200}, {"a", "b"}, {"", "b"}},
    };
    for (const Case& c : cases) {
        // The 600 passed here is the right bound for the last mark's note.
        const std::vector<MarkLabel> labels = LayoutMarkLabels(c.xs, c.notes, 600, Width);
        ASSERT_EQ(labels.size(), c.xs.size()) << c.name;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].text, c.shown[i]) << c.name << " #" << i;
            // Every label starts 3 pixels right of its line, even an empty one.
            EXPECT_EQ(labels[i].left, c.xs[i] + 3) << c.name;
            // Only non-empty labels that have a next mark are checked against that mark. The last
            // label is bounded by the width passed to LayoutMarkLabels instead.
            if (i + 1 < labels.size() && !labels[i].text.empty()) {
                EXPECT_LE(labels[i].left + Width(labels[i].text), c.xs[i + 1] - 4) << c.name;
            }
        }
    }
}

TEST(RunMarksOfARecord, OutagesSpanFromLostToBackOrToTheEndOrNow) {
    RunRecord record;
    record.startedUtcMs = 1'000'000;
    record.events = {{90.0, 1'090'000, "salt"}};
    // Times are UTC milliseconds counted from startedUtcMs 1,000,000. The first outage runs from
    // 60,000 to 120,000 ms, which is 1.0 to 2.0 minutes. The second starts at 5.0 minutes, and its
    // back time of -1 leaves it open.
    record.outages = {{1'060'000, 1'120'000}, {1'300'000, -1}};
    struct Case {
        const char* name;
        long long ended;
        double lastTo;  // minutes
    } const cases[] = {
        {"still going: to now", -1, 10.0},
        {"the run ended while gone: to its end", 1'480'000, 8.0},
    };
    for (const Case& c : cases) {
        // With endedUtcMs -1 the open outage runs to the 1,600,000 given as now, 10.0 minutes.
        // With an end of 1,480,000 it stops there instead, at 8.0 minutes.
        record.endedUtcMs = c.ended;
        const RunMarks marks = MarksOf(record, 1'600'000);
        ASSERT_EQ(marks.outages.size(), 2u) << c.name;
        EXPECT_DOUBLE_EQ(marks.outages[0].fromMinutes, 1.0) << c.name;
        EXPECT_DOUBLE_EQ(marks.outages[0].toMinutes, 2.0) << c.name;
        EXPECT_DOUBLE_EQ(marks.outages[1].fromMinutes, 5.0) << c.name;
        EXPECT_DOUBLE_EQ(marks.outages[1].toMinutes, c.lastTo) << c.name;
        ASSERT_EQ(marks.events.size(), 1u);
        // The event at 1,090,000 ms lies 90 s after the start, which is 1.5 minutes.
        EXPECT_DOUBLE_EQ(marks.events[0].minutes, 1.5);
    }
}

TEST(EventReadout, ThePointerWithinThreePixelsOfALineReadsItsMark) {
    RunMarks marks;
    marks.startedUtcMs = 0;
    marks.events = {{1.0, "salt", 60'000}, {1.1, "", 66'000}};  // pixels 150 and 155
    const ChartMapping chart = Chart();
    struct Case {
        int x;
        int event;
    } const cases[] = {{150, 0}, {147, 0}, {146, -1}, {152, 0}, {153, 1}, {158, 1}, {159, -1}};
    for (const Case& c : cases) EXPECT_EQ(EventNearPixel(chart, marks, c.x), c.event) << c.x;
    ChartMapping hidden = chart;
    hidden.drawn = false;
    EXPECT_EQ(EventNearPixel(hidden, marks, 150), -1);

    // 12.35 minutes × 60,000 gives 741,000 ms added to the start time.
    EXPECT_EQ(ClockTimeOfMark(1'796'958'000'000, 12.35), 1'796'958'741'000);
    const std::string text = FormatEventReadout(marks.events[0], 1'796'958'000'000);
    EXPECT_NE(text.find("elapsed 0:01:00, 1.000 min): salt"), std::string::npos) << text;
    // An empty note reads as "(no note)".
    EXPECT_NE(FormatEventReadout(marks.events[1], 0).find("(no note)"), std::string::npos);
}
