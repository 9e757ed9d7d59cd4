// The web page of a recording on varkel-sim with its event marks and clock time: a line typed
// into the recording is listed by /api/status and drawn on the served charts in the mark's
// colour, and clock=1 draws the same snapshot with a clock-time axis.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <string>

#include <nlohmann/json.hpp>

#include "ServedRun.h"
#include "view/EventMarksPainter.h"

namespace {
nlohmann::json Json(const HttpAnswer& answer) {
    return nlohmann::json::parse(answer.body.toStdString(), nullptr, false);
}

// Pixels of the picture drawn exactly in colour.
int PixelsOf(const QByteArray& png, COLORREF colour) {
    const QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(image.isNull());
    const QRgb wanted = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFF) == (wanted & 0xFFFFFF);
    }
    return count;
}

std::uint64_t SequenceNow(int port) {
    const nlohmann::json status = Json(Get(port, "/api/status"));
    return status.is_object() ? status["sequence"].get<std::uint64_t>() : 0;
}

class ServeMarks : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_run.Port() != 0) {
            const ProcessResult ended = m_run.Stop();
            EXPECT_EQ(ended.status, 0) << ended.err;
        }
    }

    ServedRun m_run;
};
}  // namespace

TEST_F(ServeMarks, ATypedMarkIsListedAndDrawnOnTheServedCharts) {
    std::string why;
    ASSERT_TRUE(m_run.Start({"--serve", "127.0.0.1:0"}, &why, true)) << why;
    ASSERT_TRUE(m_run.WaitForSamples(2));
    const std::string chart = "/api/chart.png?width=1200&height=800";

    // Before any mark the mark's colour is nowhere on the charts, nor any event listed.
    const HttpAnswer before = Get(m_run.Port(), chart);
    ASSERT_EQ(before.status, 200);
    EXPECT_EQ(PixelsOf(before.body, kMarkLineColour), 0);
    EXPECT_EQ(Json(Get(m_run.Port(), "/api/status"))["events"], nlohmann::json::array());

    // Quotes, markup and a non-ASCII letter, as a person may type them.
    const std::string note = "added \"salt\" <b>NaCl</b> \xC3\xA9";
    ASSERT_TRUE(m_run.Type(note));
    nlohmann::json events;
    ASSERT_TRUE(WaitUntil([&] {
        events = Json(Get(m_run.Port(), "/api/status"))["events"];
        return events.is_array() && !events.empty();
    }));
    ASSERT_EQ(events.size(), 1u) << events.dump();
    EXPECT_EQ(events[0]["text"], note);
    // Typed after the second reading (2 s in at the earliest).
    EXPECT_GE(events[0]["t_s"].get<double>(), 2.0);
    EXPECT_TRUE(events[0]["time"].is_string()) << events.dump();

    const HttpAnswer after = Get(m_run.Port(), chart);
    ASSERT_EQ(after.status, 200);
    // A line down each of the two charts, a few hundred pixels at this size.
    EXPECT_GT(PixelsOf(after.body, kMarkLineColour), 100);
}

TEST_F(ServeMarks, ClockTimeDrawsTheSameSnapshotWithAnotherTimeAxis) {
    std::string why;
    ASSERT_TRUE(m_run.Start({"--serve", "127.0.0.1:0"}, &why)) << why;
    ASSERT_TRUE(m_run.WaitForSamples(2));

    // Both pictures of one snapshot: asked again should a reading come between them.
    HttpAnswer elapsed, clock;
    ASSERT_TRUE(WaitUntil([&] {
        const std::uint64_t sequence = SequenceNow(m_run.Port());
        elapsed = Get(m_run.Port(), "/api/chart.png?width=800&height=600&clock=0");
        clock = Get(m_run.Port(), "/api/chart.png?width=800&height=600&clock=1");
        return sequence != 0 && SequenceNow(m_run.Port()) == sequence;
    }));
    ASSERT_EQ(elapsed.status, 200);
    ASSERT_EQ(clock.status, 200);
    EXPECT_EQ(elapsed.headers.at("x-chart-time-axis"), "elapsed");
    EXPECT_EQ(clock.headers.at("x-chart-time-axis"), "clock");
    EXPECT_EQ(QImage::fromData(clock.body, "PNG").size(), QSize(800, 600));
    EXPECT_NE(elapsed.body, clock.body);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
