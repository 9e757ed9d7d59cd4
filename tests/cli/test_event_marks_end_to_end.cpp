// Event marks through the built program: a line piped into --record becomes a mark of the
// run, and --plot draws a run's marks and outages from its record, exactly there and nowhere
// else.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "SimProcess.h"
#include "TempDir.h"
#include "view/EventMarksPainter.h"
#include "view/MeasurementImage.h"
#include "view/RecordedRun.h"

namespace {
const std::string kFixtures = CLI_FIXTURES;
constexpr int kWidth = 640;
constexpr int kHeight = 400;

// Writes a record beside dataFile: its run started at 03:00:00 UTC, with these events and
// outages (JSON text of the lists).
void WriteRecord(const std::string& dataFile, const std::string& events,
                 const std::string& outages) {
    std::ofstream(dataFile + ".json")
        << R"({"format":"varkel-run","format_version":1,"started_utc":"2026-12-11T03:00:00.000Z",)"
        << R"("outages":)" << outages << R"(,"events":)" << events
        << R"(,"ended_utc":"2026-12-11T03:01:00.000Z","end_reason":"stopped"})";
}

QImage Plot(const TempDir& dir, const std::string& data, const std::string& png) {
    const ProcessResult run = RunProcess(dir.Path().string(), VARKEL_PATH,
                                         {"--plot", data, "--png", png, "--size",
                                          std::to_string(kWidth) + "x" + std::to_string(kHeight)});
    EXPECT_EQ(run.status, 0) << run.err;
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// How the charts of the fixture come out at the plot's size (marks never move them).
ChartMappings DrawnCharts(const std::string& data) {
    const RecordedRunLoad load = LoadRecordedRun(data);
    EXPECT_TRUE(load.run) << load.error;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    ChartMappings drawn;
    RenderMeasurement(image, load.run->last, SeriesOf(*load.run), {}, &drawn);
    return drawn;
}

// Fonts, for drawing the expected pictures in the test itself.
class GuiApp {
public:
    GuiApp() : m_app(m_argc, m_argv) {}

private:
    int m_argc = 1;
    char m_name[32] = "test_event_marks_end_to_end";
    char* m_argv[2] = {m_name, nullptr};
    QGuiApplication m_app;
};

bool Inside(const CRect& r, int x, int y) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}
}  // namespace

TEST(EventMarksEndToEnd, ALinePipedIntoARecordingMarksTheRunAndTheEndOfInputEndsNothing) {
    TempDir dir;
    SimProcess sim;
    ASSERT_TRUE(sim.Start({})) << sim.Error();
    const std::string data = dir.File("run.txt");
    // As a person would: the note comes 3 s in, the input ends 4 s later, the run goes on to
    // its fourth reading (8 s).
    const std::string command = "(sleep 3; echo 'added \"salt\" \xE2\x80\x93 NaCl'; sleep 4) | '" +
                                std::string(VARKEL_PATH) + "' --record '" + data + "' --port '" +
                                sim.DevicePath() + "' --interval 2 --readings 4";
    const ProcessResult run = RunProcess(dir.Path().string(), "/bin/sh", {"-c", command});
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_EQ(ReadLines(data).size(), 4u);  // seven columns a line, nothing added for the mark
    const nlohmann::json record = nlohmann::json::parse(ReadWholeFile(data + ".json"));
    ASSERT_EQ(record["events"].size(), 1u) << record.dump();
    const nlohmann::json& event = record["events"][0];
    EXPECT_EQ(event["text"], "added \"salt\" \xE2\x80\x93 NaCl");
    // 3 s after the shell started, less the program's own start; never after the input ended.
    EXPECT_GT(event["t_s"].get<double>(), 1.5);
    EXPECT_LT(event["t_s"].get<double>(), 6.5);
    EXPECT_EQ(event["utc"].get<std::string>().size(), 24u);
    EXPECT_NE(run.err.find("Event marked"), std::string::npos) << run.err;
}

TEST(EventMarksEndToEnd, PlotOfARunWithEventsDiffersFromTheSameRunWithoutThemExactlyAtTheMarks) {
    GuiApp app;
    TempDir dir;
    const std::string plain = dir.File("plain.txt");
    const std::string marked = dir.File("marked.txt");
    std::filesystem::copy_file(kFixtures + "/small-run.txt", plain);
    std::filesystem::copy_file(kFixtures + "/small-run.txt", marked);
    // At 0.1 min and 0.3 min: the first note is long and meets the second mark.
    WriteRecord(
        marked,
        R"([{"t_s":6,"utc":"2026-12-11T03:00:06.000Z","text":"added salt to the cell, stirred well, then waited for it to settle"},
                    {"t_s":18,"utc":"2026-12-11T03:00:18.000Z","text":"heater on"}])",
        "[]");
    const QImage without = Plot(dir, plain, dir.File("plain.png"));
    const QImage with = Plot(dir, marked, dir.File("marked.png"));
    ASSERT_FALSE(without.isNull());
    ASSERT_EQ(with.size(), without.size());

    const ChartMappings drawn = DrawnCharts(plain);
    for (const ChartMapping* chart : {&drawn.impedance, &drawn.phase}) {
        ASSERT_TRUE(chart->drawn);
        const int first = MarkPixel(*chart, 0.1);
        const int second = MarkPixel(*chart, 0.3);
        ASSERT_LT(first + 20, second);
        const CRect inside{chart->plot.left + 1, chart->plot.top + 1, chart->plot.right - 1,
                           chart->plot.bottom - 1};
        // Each mark is a line in its colour down the whole plot.
        for (const int x : {first, second}) {
            int marked = 0;
            for (int y = inside.top; y < inside.bottom; ++y) {
                marked += with.pixel(x, y) == QColor(208, 96, 0).rgb();
            }
            EXPECT_GT(marked, inside.Height() * 9 / 10) << x;
        }
        // Notes stand in a strip along the top, right of their lines, the first one cut short
        // of the second line.
        const CRect firstNote{first + 1, inside.top, second - 3, inside.top + 24};
        const CRect secondNote{second + 1, inside.top, inside.right, inside.top + 24};
        int firstNotePixels = 0;
        int secondNotePixels = 0;
        for (int y = chart->plot.top - 2; y < chart->plot.bottom + 2; ++y) {
            for (int x = chart->plot.left - 2; x < chart->plot.right + 2; ++x) {
                if (with.pixel(x, y) == without.pixel(x, y)) continue;
                const bool atMark = (x == first || x == second) && Inside(inside, x, y);
                const bool inNote = Inside(firstNote, x, y) || Inside(secondNote, x, y);
                EXPECT_TRUE(atMark || inNote) << "differs at " << x << "," << y;
                firstNotePixels += Inside(firstNote, x, y);
                secondNotePixels += Inside(secondNote, x, y);
            }
        }
        EXPECT_GT(firstNotePixels, 20);
        EXPECT_GT(secondNotePixels, 20);
    }
    // Nothing outside the charts changes: the status text and the axes are the same.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (drawn.impedance.plot.left <= x && x <= drawn.impedance.plot.right &&
                drawn.impedance.plot.top <= y && y <= drawn.impedance.plot.bottom) {
                continue;
            }
            if (drawn.phase.plot.left <= x && x <= drawn.phase.plot.right &&
                drawn.phase.plot.top <= y && y <= drawn.phase.plot.bottom) {
                continue;
            }
            ASSERT_EQ(with.pixel(x, y), without.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(EventMarksEndToEnd, AnOutageIsABandFromLostToBackWhereTheRecordSaysIt) {
    GuiApp app;
    TempDir dir;
    const std::string plain = dir.File("plain.txt");
    const std::string gap = dir.File("gap.txt");
    std::filesystem::copy_file(kFixtures + "/small-run.txt", plain);
    std::filesystem::copy_file(kFixtures + "/small-run.txt", gap);
    // Lost 7.2 s into the run, back at 15 s (0.12 .. 0.25 min).
    WriteRecord(
        gap, "[]",
        R"([{"lost_utc":"2026-12-11T03:00:07.200Z","back_utc":"2026-12-11T03:00:15.000Z"}])");
    const QImage without = Plot(dir, plain, dir.File("plain.png"));
    const QImage with = Plot(dir, gap, dir.File("gap.png"));
    ASSERT_EQ(with.size(), without.size());

    const ChartMappings drawn = DrawnCharts(plain);
    const QRgb band = QColor(225, 225, 235).rgb();
    for (const ChartMapping* chart : {&drawn.impedance, &drawn.phase}) {
        const int lost = MarkPixel(*chart, 0.12);
        const int back = MarkPixel(*chart, 0.25);
        ASSERT_LT(lost + 10, back);
        const int y = (chart->plot.top + chart->plot.bottom) / 2;
        for (int x = chart->plot.left + 1; x < chart->plot.right - 1; ++x) {
            const bool inBand = lost <= x && x < back;
            if (!inBand) {
                EXPECT_EQ(with.pixel(x, y), without.pixel(x, y)) << x;
            }
        }
        // Shaded across, top to bottom, where no point of the run is drawn.
        int shaded = 0;
        for (int yy = chart->plot.top + 1; yy < chart->plot.bottom - 1; ++yy) {
            for (int x = lost; x < back; ++x) shaded += with.pixel(x, yy) == band;
        }
        EXPECT_GT(shaded, (back - lost) * (chart->plot.bottom - chart->plot.top - 2) * 8 / 10);
    }
}
