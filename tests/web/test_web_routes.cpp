// What the server answers, request by request, from a snapshot of a recorded run: the
// token checked first, then the method, then the path byte for byte; the routes' answers.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <fstream>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "app/web/HttpRequest.h"
#include "app/web/SnapshotBoard.h"
#include "app/web/SnapshotMaker.h"
#include "app/web/WebCharts.h"
#include "app/web/WebRoutes.h"
#include "app/web/WebSnapshot.h"
#include "view/EventMarksPainter.h"
#include "view/RecordedRun.h"

namespace {
// 32 lowercase hex characters, the form the served URLs carry. m_remote demands exactly this
// string.
const std::string kToken = "0123456789abcdef0123456789abcdef";

// The whole request is fed in one call and must come out Complete; the used count is not checked
// here.
HttpRequest Parse(const std::string& bytes) {
    HttpRequestReader reader;
    std::size_t used = 0;
    EXPECT_EQ(reader.Feed(bytes.data(), bytes.size(), &used), HttpRequestReader::Result::Complete)
        << bytes;
    return reader.Request();
}

HttpRequest Get(const std::string& target, const std::string& headers = "Host: 127.0.0.1\r\n") {
    return Parse("GET " + target + " HTTP/1.1\r\n" + headers + "\r\n");
}

// An answer holds either body bytes or a file to stream. For a file, fileLength bytes are read
// from it.
std::string Body(const WebResponse& response) {
    if (!response.file) return response.body.toStdString();
    return response.file->read(response.fileLength).toStdString();
}

class WebRoutes : public ::testing::Test {
protected:
    // Three lines at 2, 4 and 6 s; the first has nan in every measured field. A record file with
    // the same name plus .json sits beside it, and secret.txt sits beside both. The loaded run is
    // published to the board before any test asks it.
    void SetUp() override {
        std::ofstream(m_data) << "2 0.01 10 nan nan nan nan\n4 0.01 10 1e-05 5 1000 5\n"
                                 "6 0.011 11 1.1e-05 6 1000 5\n";
        std::ofstream(m_data + ".json") << R"({"format": "varkel-run", "started_local": "x"})";
        std::ofstream(m_secret) << "secret-bytes";
        const RecordedRunLoad load = LoadRecordedRun(m_data);
        ASSERT_TRUE(load.run) << load.error;
        m_board.Publish(m_maker.FromRecordedRun(load.run, m_data));
    }

    TempDir m_dir;
    std::string m_data = m_dir.File("run.txt");
    std::string m_secret = m_dir.File("secret.txt");
    SnapshotMaker m_maker;
    SnapshotBoard m_board;
    WebAccess m_local;                  // loopback, no token
    WebAccess m_remote{kToken, false};  // any address, token needed
};
}  // namespace

// An empty token, one a character short, one a character long, a wrong Bearer value, an unknown
// path and a POST all get 401, with no file and no mention of the data file.
TEST_F(WebRoutes, WithoutTheRightTokenEveryRequestGets401AndNothingOfTheRun) {
    const HttpRequest requests[] = {
        Get("/"),
        Get("/api/status"),
        Get("/data.txt"),
        Get("/api/status?token="),
        Get("/api/status?token=" + kToken.substr(1)),
        Get("/api/status?token=" + kToken + "0"),
        Get("/api/status", "Authorization: Bearer wrong\r\n"),
        Get("/nowhere"),
        Parse("POST /api/status HTTP/1.1\r\nContent-Length: 3\r\n\r\n"),
    };
    for (const HttpRequest& request : requests) {
        SCOPED_TRACE(request.target);
        const WebResponse response = AnswerRequest(request, m_remote, m_board);
        EXPECT_EQ(response.status, 401);
        EXPECT_EQ(Body(response).find("run.txt"), std::string::npos);
        EXPECT_EQ(response.file, nullptr);
    }
    EXPECT_EQ(AnswerRequest(Get("/api/status?token=" + kToken), m_remote, m_board).status, 200);
    EXPECT_EQ(AnswerRequest(Get("/api/status", "Authorization: Bearer " + kToken + "\r\n"),
                            m_remote, m_board)
                  .status,
              200);
    // The header name and the Bearer word are matched without regard to case.
    EXPECT_EQ(AnswerRequest(Get("/api/status", "authorization: bearer " + kToken + "\r\n"),
                            m_remote, m_board)
                  .status,
              200);
}

// Only GET and HEAD are answered; every other method gets 405. Anything but a route name gets 404,
// including climbing dots plain or percent-encoded, absolute paths with or without a leading
// slash, an absolute-form URL and an encoded NUL.
TEST_F(WebRoutes, OnlyGetAndHeadOnlyTheRoutesAndNoOtherFile) {
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {"POST / HTTP/1.1\r\n\r\n", 405},
        {"PUT /data.txt HTTP/1.1\r\n\r\n", 405},
        {"DELETE /data.txt HTTP/1.1\r\n\r\n", 405},
        {"OPTIONS * HTTP/1.1\r\n\r\n", 405},
        {"HEAD /api/status HTTP/1.1\r\n\r\n", 200},
        {"GET /secret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET /../secret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET /%2e%2e/secret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET /%2E%2E%2Fsecret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET /data.txt/../secret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET /api/../secret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET " + m_secret + " HTTP/1.1\r\n\r\n", 404},
        {"GET /" + m_secret + " HTTP/1.1\r\n\r\n", 404},
        {"GET http://127.0.0.1/secret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET /data.txt%00.png HTTP/1.1\r\n\r\n", 404},
        {"GET /" + std::string(1500, 'a') + " HTTP/1.1\r\n\r\n", 404},
        {"GET /data.txt HTTP/1.1\r\nContent-Length: 5\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 60));
        const WebResponse response = AnswerRequest(Parse(c.request), m_local, m_board);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(Body(response).find("secret-bytes"), std::string::npos);
        // A HEAD answer may carry a file; only the refusals must carry none.
        if (c.status != 200) {
            EXPECT_EQ(response.file, nullptr);
        }
    }
}

TEST_F(WebRoutes, ALoopbackServerAnswersOnlyToLocalHostNames) {
    const struct {
        const char* host;
        int status;
    } cases[] = {
        {"127.0.0.1:8080", 200}, {"localhost:9000", 200},    {"LOCALHOST", 200},
        {"[::1]:8080", 200},     {"evil.example:8080", 403}, {"127.0.0.1.evil.example", 403},
        {"127.1.2.3", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(AnswerRequest(Get("/api/status", std::string("Host: ") + c.host + "\r\n"),
                                m_local, m_board)
                      .status,
                  c.status);
    }
}

TEST_F(WebRoutes, TheRoutesAnswerTheRunAsRecorded) {
    const WebResponse page = AnswerRequest(Get("/"), m_local, m_board);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    // The page must find its data at /api/status, and no src or href may point at an absolute http
    // address.
    EXPECT_NE(Body(page).find("/api/status"), std::string::npos);
    // Everything the page needs comes from here.
    EXPECT_EQ(Body(page).find("src=\"http"), std::string::npos);
    EXPECT_EQ(Body(page).find("href=\"http"), std::string::npos);

    const WebResponse status = AnswerRequest(Get("/api/status"), m_local, m_board);
    ASSERT_EQ(status.contentType, "application/json");
    const nlohmann::json json = nlohmann::json::parse(Body(status));
    EXPECT_EQ(json["state"], "stopped");
    EXPECT_EQ(json["source"], "file");
    EXPECT_EQ(json["data_file"], "run.txt");
    EXPECT_EQ(json["samples"], 3);
    EXPECT_EQ(json["counts"]["lines_written"], 3);
    // Latest is the third line: impedance 1000 (its sixth field) at 6 s (its first).
    EXPECT_EQ(json["latest"]["impedance_ohm"], 1000);
    EXPECT_EQ(json["latest"]["time_s"], 6);
    EXPECT_EQ(json["record"]["format"], "varkel-run");

    // from=1 skips the first sample, so count is 2 of total 3, and next is from plus count, 3.
    const nlohmann::json samples =
        nlohmann::json::parse(Body(AnswerRequest(Get("/api/samples?from=1"), m_local, m_board)));
    EXPECT_EQ(samples["from"], 1);
    EXPECT_EQ(samples["count"], 2);
    EXPECT_EQ(samples["total"], 3);
    EXPECT_EQ(samples["next"], 3);
    // The first column is time in minutes: the line at 4 s gives 4/60.
    EXPECT_DOUBLE_EQ(samples["samples"][0][0].get<double>(), 4.0 / 60);
    EXPECT_TRUE(samples["samples"][0][1].is_number());
    EXPECT_EQ(nlohmann::json::parse(
                  Body(AnswerRequest(Get("/api/samples?from=99"), m_local, m_board)))["count"],
              0);
    // The first line's impedance is unknown: null, not a number.
    EXPECT_TRUE(nlohmann::json::parse(
                    Body(AnswerRequest(Get("/api/samples"), m_local, m_board)))["samples"][0][1]
                    .is_null());

    EXPECT_EQ(Body(AnswerRequest(Get("/data.txt"), m_local, m_board)), ReadWholeFile(m_data));
    EXPECT_EQ(Body(AnswerRequest(Get("/record.json"), m_local, m_board)),
              ReadWholeFile(m_data + ".json"));

    // 640 by 480 rounds to the nearest 100 on each side, giving 600 by 500.
    const WebResponse chart =
        AnswerRequest(Get("/api/chart.png?width=640&height=480&log=1"), m_local, m_board);
    ASSERT_EQ(chart.status, 200);
    EXPECT_EQ(chart.contentType, "image/png");
    const QImage image = QImage::fromData(chart.body, "PNG");
    EXPECT_EQ(image.size(), QSize(600, 500));
}

TEST_F(WebRoutes, TheChartsTakeClockTimeOnlyWhenTheRunsStartIsKnownAndDrawItsMarks) {
    // The fixture's record gives no start: clock=1 falls back to elapsed time, one picture.
    const WebResponse elapsed =
        AnswerRequest(Get("/api/chart.png?width=600&height=400"), m_local, m_board);
    const WebResponse unknown =
        AnswerRequest(Get("/api/chart.png?width=600&height=400&clock=1"), m_local, m_board);
    ASSERT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.body, elapsed.body);
    // The time-axis header is expected to be the last header of the answer.
    EXPECT_EQ(unknown.headers.back(),
              std::make_pair(QByteArray("X-Chart-Time-Axis"), QByteArray("elapsed")));
    EXPECT_EQ(
        nlohmann::json::parse(Body(AnswerRequest(Get("/api/status"), m_local, m_board)))["events"],
        nlohmann::json::array());

    // A record with its start, an event 5 s in and a short outage of the device before it,
    // both within the charts' span (4 s to 6 s: the first line measured nothing).
    std::ofstream(m_data + ".json")
        << R"({"format":"varkel-run","started_utc":"2026-12-11T03:00:00.000Z",)"
        << R"("events":[{"t_s":5,"utc":"2026-12-11T03:00:05.000Z","text":"salt \"NaCl\""}],)"
        << R"("outages":[{"lost_utc":"2026-12-11T03:00:04.200Z","back_utc":)"
        << R"("2026-12-11T03:00:04.500Z"}],"ended_utc":"2026-12-11T03:00:06.000Z"})";
    // The record is rewritten and reloaded into a new board, so the fixture's board keeps the
    // version without a start.
    const RecordedRunLoad load = LoadRecordedRun(m_data);
    ASSERT_TRUE(load.run) << load.error;
    SnapshotBoard board;
    board.Publish(m_maker.FromRecordedRun(load.run, m_data));

    const nlohmann::json status =
        nlohmann::json::parse(Body(AnswerRequest(Get("/api/status"), m_local, board)));
    ASSERT_EQ(status["events"].size(), 1u) << status.dump();
    EXPECT_EQ(status["events"][0]["t_s"], 5);
    EXPECT_EQ(status["events"][0]["text"], "salt \"NaCl\"");
    EXPECT_TRUE(status["events"][0]["time"].is_string());

    const WebResponse marked =
        AnswerRequest(Get("/api/chart.png?width=600&height=400"), m_local, board);
    const WebResponse clock =
        AnswerRequest(Get("/api/chart.png?width=600&height=400&clock=true"), m_local, board);
    ASSERT_EQ(clock.status, 200);
    EXPECT_EQ(clock.headers.back(),
              std::make_pair(QByteArray("X-Chart-Time-Axis"), QByteArray("clock")));
    // Same snapshot, other axis: the clock picture must differ from the marked elapsed one.
    EXPECT_NE(clock.body, marked.body);
    // The samples are the same: the marks are what changed the picture.
    EXPECT_NE(marked.body, elapsed.body);
    // Pixels are compared exactly with each colour, so no shading of the mark or band counts.
    const QImage image = QImage::fromData(marked.body, "PNG").convertToFormat(QImage::Format_RGB32);
    const auto pixelsOf = [&image](COLORREF c) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
        return count;
    };
    // A line down each chart and a band across each, in their own colours.
    EXPECT_GT(pixelsOf(kMarkLineColour), 50);
    EXPECT_GT(pixelsOf(kOutageBandColour), 500);
}

TEST(WebRoutesNames, AFileNameThatIsNotUtf8IsAnsweredAll) {
    TempDir dir;
    // The file name holds bytes that are not valid UTF-8.
    const std::string data = dir.File("r\xe9sum\xe9.txt");  // Latin-1 bytes
    std::ofstream(data) << "2 0.01 10 1e-05 5 1000 5\n";
    const RecordedRunLoad load = LoadRecordedRun(data);
    ASSERT_TRUE(load.run) << load.error;
    SnapshotMaker maker;
    SnapshotBoard board;
    board.Publish(maker.FromRecordedRun(load.run, data));
    const WebResponse status = AnswerRequest(Get("/api/status"), WebAccess(), board);
    ASSERT_EQ(status.status, 200);
    const nlohmann::json json = nlohmann::json::parse(status.body.toStdString());
    // Each invalid byte comes back as the UTF-8 form of the replacement character, so the status
    // stays valid JSON.
    EXPECT_EQ(json["data_file"], "r\xef\xbf\xbdsum\xef\xbf\xbd.txt");
}

// Sides round to the nearest 100, with 50 rounding up, and are clamped to 300 to 2400 wide and 200
// to 1600 high. A value that is not a whole number or overflows int, such as x, 12e3 or
// 2147483648, takes the default of 1200 by 800. -5 is a number and is clamped to 300.
TEST(WebCharts, SizesAreClampedAndRoundedToAFewSteps) {
    const struct {
        const char* width;
        const char* height;
        int w;
        int h;
    } cases[] = {
        {"1200", "800", 1200, 800}, {"", "", 1200, 800},      {"1249", "849", 1200, 800},
        {"1250", "850", 1300, 900}, {"1", "1", 300, 200},     {"99999", "99999", 2400, 1600},
        {"-5", "x", 300, 800},      {"12e3", "9", 1200, 200}, {"2147483648", "7", 1200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height);
        const ChartRequest request = ChartRequestFrom(c.width, c.height, "0");
        EXPECT_EQ(request.width, c.w);
        EXPECT_EQ(request.height, c.h);
        EXPECT_FALSE(request.logImpedance);
        EXPECT_FALSE(request.clockTime);
    }
    // The fourth argument turns on clock time only for 1 or true; anything else, yes and 2
    // included, leaves it off.
    for (const char* yes : {"1", "true"}) EXPECT_TRUE(ChartRequestFrom("", "", "", yes).clockTime);
    for (const char* no : {"0", "", "yes", "2"})
        EXPECT_FALSE(ChartRequestFrom("", "", "", no).clockTime) << no;
}

TEST(ChartCache, RendersEachPictureOnceAndKeepsABoundedNumber) {
    ChartCache cache;
    int renders = 0;
    // Each render returns its own call count, so an answer from the cache shows the count of the
    // call that drew it.
    auto render = [&] { return QByteArray::number(++renders); };
    const ChartRequest first{600, 400, false};
    EXPECT_EQ(cache.Get(first, render), "1");
    EXPECT_EQ(cache.Get(first, render), "1");
    // kEntries other sizes follow the first, which leaves the first the oldest entry, so it is
    // drawn again. That makes 1 + kEntries + 1 renders.
    for (int i = 0; i < static_cast<int>(ChartCache::kEntries); ++i)
        cache.Get({700 + 100 * i, 400, false}, render);
    // The first was the oldest: dropped, so drawn again.
    const QByteArray again = cache.Get(first, render);
    EXPECT_EQ(renders, static_cast<int>(ChartCache::kEntries) + 2);
    EXPECT_EQ(again, QByteArray::number(renders));
}

int main(int argc, char** argv) {
    // The charts are drawn in this process, which needs a QGuiApplication. The offscreen platform
    // is set before it is built so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
