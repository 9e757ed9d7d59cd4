// varkel --plot on small data files: the image it writes, and the faults it names.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "TempDir.h"
#include "view/MeasurementImage.h"
#include "view/MeasurementPainter.h"
#include "view/RecordedRun.h"

namespace {
// The fixture folder, given to the compile as CLI_FIXTURES; each test appends a file name such as
// small-run.txt to it.
const std::string kFixtures = CLI_FIXTURES;

// Counts pixels with a gray level under 128 inside area, a half-open rectangle (right and bottom
// excluded) clipped to the image first, so an area reaching past an edge counts only what lies on
// the picture; e.g. CRect(0, 0, 640, 45) on a 640x400 image scans 640 × 45 = 28,800 pixels.
int DarkPixels(const QImage& image, const CRect& area) {
    int dark = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, image.height()); ++y) {
        for (int x = std::max(area.left, 0); x < std::min(area.right, image.width()); ++x) {
            if (qGray(image.pixel(x, y)) < 128) ++dark;
        }
    }
    return dark;
}
}  // namespace

// Plots the fixture at 640x400 and expects success to be silent: status 0 and nothing at all on
// standard error.
TEST(PlotEndToEnd, DrawsBothChartsIntoAnImageOfTheRequestedSize) {
    TempDir dir;
    const std::string png = dir.File("run.png");
    const ProcessResult run =
        RunProcess(dir.Path().string(), VARKEL_PATH,
                   {"--plot", kFixtures + "/small-run.txt", "--png", png, "--size", "640x400"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;

    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png), "PNG"));
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 400);
    // LayoutCharts gives where each chart sits in a picture of this size; over 200 dark pixels
    // inside each rectangle means something was drawn there and not only background.
    const ChartLayout charts = LayoutCharts(CRect(0, 0, 640, 400));
    EXPECT_GT(DarkPixels(image, charts.impedance), 200);
    EXPECT_GT(DarkPixels(image, charts.phase), 200);
    // The status text of the last line stands above the charts.
    EXPECT_GT(DarkPixels(image, CRect(0, 0, 640, 45)), 100);
}

// Each case plots one file into one image name. Status 1 marks a fault in the data or the output
// file; status 2 marks an option refused before anything is read.
TEST(PlotEndToEnd, NamesWhatIsWrongWithAFileAndFails) {
    TempDir dir;
    const std::string missingField = kFixtures + "/missing-field.txt";
    const std::string empty = kFixtures + "/empty.txt";
    const std::string absent = dir.File("absent.txt");
    const std::string unwritable = dir.File("missing/run.png");
    const std::string small = kFixtures + "/small-run.txt";
    struct Case {
        std::string data;
        std::string png;
        int status;
        // Only this much of standard error is compared, so a case ending in ": " leaves the
        // system's reason text after it free.
        std::string errStart;
    } const cases[] = {
        {missingField, dir.File("a.png"), 1,
         "varkel: " + missingField + ": line 3: expected seven numbers, found 6\n"},
        {empty, dir.File("b.png"), 1, "varkel: " + empty + ": the file holds no readings\n"},
        {absent, dir.File("c.png"), 1, "varkel: " + absent + ": No such file or directory\n"},
        {small, unwritable, 1, "varkel: Can't write image " + unwritable + ": "},
        // The image is PNG data: a name that says otherwise is refused before anything is read.
        {small, dir.File("d.jpg"), 2,
         "varkel: --png " + dir.File("d.jpg") +
             ": the image is written as PNG; give it a name ending in .png, not .jpg.\n"},
        {absent, dir.File("e"), 2,
         "varkel: --png " + dir.File("e") +
             ": the image is written as PNG; give it a name ending in .png.\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult run =
            RunProcess(dir.Path().string(), VARKEL_PATH, {"--plot", c.data, "--png", c.png});
        EXPECT_EQ(run.status, c.status) << c.errStart;
        // substr clamps its count to the text's length, so a shorter actual message compares
        // unequal instead of throwing.
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
        // Every case is a failure, so none may leave its image file behind.
        EXPECT_FALSE(std::filesystem::exists(c.png)) << c.png;
    }
}

// --clock-time labels the time axis with the local clock from the run's record; without a
// record it says so and draws nothing.
TEST(PlotEndToEnd, ClockTimeComesFromTheRunRecordOrIsRefusedWithTheReason) {
    TempDir dir;
    const std::string data = dir.File("run.txt");
    std::filesystem::copy_file(kFixtures + "/small-run.txt", data);
    const std::string png = dir.File("clock.png");
    const ProcessResult refused = RunProcess(dir.Path().string(), VARKEL_PATH,
                                             {"--plot", data, "--png", png, "--clock-time"});
    // With no data + ".json" beside the file there is no start time; unlike the cases above, the
    // whole message is compared here, not just its start.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "varkel: " + data +
                               ": --clock-time needs the run's start time from its run record: "
                               "no run record " +
                               data + ".json beside it.\n");
    EXPECT_FALSE(std::filesystem::exists(png));

    // A record holding only started_utc is enough for --clock-time; the same data is then drawn
    // once in plain minutes and once with clock time, so the two pictures can be compared.
    std::ofstream(data + ".json") << "{\"started_utc\": \"2026-12-11T23:58:30.000Z\"}\n";
    const std::string minutes = dir.File("minutes.png");
    ASSERT_EQ(
        RunProcess(dir.Path().string(), VARKEL_PATH, {"--plot", data, "--png", minutes}).status, 0);
    const ProcessResult drawn = RunProcess(dir.Path().string(), VARKEL_PATH,
                                           {"--plot", data, "--png", png, "--clock-time"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const QImage clock(QString::fromStdString(png));
    const QImage plain(QString::fromStdString(minutes));
    ASSERT_FALSE(clock.isNull());
    // The charts' labels differ; the status text above them does not.
    const ChartLayout charts = LayoutCharts(CRect(0, 0, clock.width(), clock.height()));
    // From the top of the impedance chart down, the two pictures must differ; the top 45 rows,
    // where the status text stands, must match exactly.
    EXPECT_NE(clock.copy(0, charts.impedance.top, clock.width(), clock.height() - 45),
              plain.copy(0, charts.impedance.top, plain.width(), plain.height() - 45));
    EXPECT_EQ(clock.copy(0, 0, clock.width(), 45), plain.copy(0, 0, plain.width(), 45));
}

// A week's file is longer than the window's live sample store (65,536): --plot draws it all,
// exactly as the window paints that run at that size. The lines past that count carry ten
// times the impedance, so a picture of only the first 65,536 looks different.
TEST(PlotEndToEnd, EveryLineOfALongFileIsDrawnAsTheWindowPaintsIt) {
    // QGuiApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "test_plot_end_to_end";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);  // fonts, for the expected pictures

    // 1000 lines past the store's 65,536 gives 66,536 lines; at 2 s a line the last is at 2 ×
    // 66,535 = 133,070 s.
    constexpr int kLiveStoreCapacity = 65536;
    constexpr int kLines = kLiveStoreCapacity + 1000;
    TempDir dir;
    const std::string data = dir.File("week.txt");
    const std::string png = dir.File("week.png");
    {
        std::ofstream out(data);
        for (int i = 0; i < kLines; ++i) {
            // Seven fields a line: elapsed seconds 2 × i, four fixed values, then the impedance,
            // 25000 for the first 65,536 lines and 250000 after, then the impedance phase. Only
            // the tail carries the larger value, so a picture cut at the store's size lacks it.
            out << 2 * i << " 0.05 -12.5 2e-06 -40.25 " << (i < kLiveStoreCapacity ? 25000 : 250000)
                << " 27.75\n";
        }
    }
    const ProcessResult run = RunProcess(dir.Path().string(), VARKEL_PATH,
                                         {"--plot", data, "--png", png, "--size", "640x400"});
    ASSERT_EQ(run.status, 0) << run.err;

    // The same file is read in-process to build the expected pictures; the count and the last line
    // confirm that every line loaded, the last having 250000 and 133,070 s.
    const RecordedRunLoad load = LoadRecordedRun(data);
    ASSERT_TRUE(load.run) << load.error;
    ASSERT_EQ(load.run->Count(), kLines);
    EXPECT_EQ(load.run->impedance[kLines - 1], 250000);
    EXPECT_EQ(load.run->last.elapsedSeconds, 2 * (kLines - 1));

    const QImage written(QString::fromStdString(png));
    ASSERT_FALSE(written.isNull());
    // all is painted from every sample; capped from the same series with its count cut to 65,536.
    // The PNG, converted to RGB32 so both sides share one pixel format, must equal the first and
    // differ from the second.
    QImage all(640, 400, QImage::Format_RGB32);
    RenderMeasurement(all, load.run->last, SeriesOf(*load.run));
    SampleSeries firstOnly = SeriesOf(*load.run);
    firstOnly.count = kLiveStoreCapacity;
    QImage capped(640, 400, QImage::Format_RGB32);
    RenderMeasurement(capped, load.run->last, firstOnly);
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), all);
    EXPECT_NE(written.convertToFormat(QImage::Format_RGB32), capped);
}
