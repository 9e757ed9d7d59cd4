// varkel --record --serve on varkel-sim, asked over real sockets: the routes as documented,
// the refusals, the token on an address other than loopback, HTTPS, and clients that send
// slowly or never read.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTcpSocket>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "ServedRun.h"

namespace {
nlohmann::json Json(const HttpAnswer& answer) {
    return nlohmann::json::parse(answer.body.toStdString(), nullptr, false);
}

// Each test starts one served run through Serve. TearDown stops it only when Port() is no longer
// 0, and expects exit status 0, with the run's stderr as the failure message.
class ServeEndToEnd : public ::testing::Test {
protected:
    // ASSERT_TRUE here returns only from Serve. The reason Start writes into why becomes the
    // failure message.
    void Serve(const std::vector<std::string>& args) {
        std::string why;
        ASSERT_TRUE(m_run.Start(args, &why)) << why;
    }
    void TearDown() override {
        // A run that never got a port is not stopped, so a failed Serve leaves nothing to check
        // here.
        if (m_run.Port() != 0) {
            const ProcessResult ended = m_run.Stop();
            EXPECT_EQ(ended.status, 0) << ended.err;
        }
    }

    ServedRun m_run;
};
}  // namespace

TEST_F(ServeEndToEnd, TheRoutesAnswerAsDocumented) {
    // Port 0 on loopback lets the system pick a free port, and Url() must report that port. On
    // loopback the URL is plain http with a trailing slash and no token.
    Serve({"--serve", "127.0.0.1:0"});
    EXPECT_EQ(m_run.Url(), "http://127.0.0.1:" + std::to_string(m_run.Port()) + "/");
    // Two readings are awaited first so the readings_answered count below can be held to at least
    // 2.
    ASSERT_TRUE(m_run.WaitForSamples(2));

    const HttpAnswer status = Get(m_run.Port(), "/api/status");
    ASSERT_EQ(status.status, 200);
    EXPECT_EQ(status.headers.at("content-type"), "application/json");
    const nlohmann::json json = Json(status);
    EXPECT_EQ(json["state"], "measuring");
    EXPECT_EQ(json["source"], "live");
    EXPECT_EQ(json["data_file"], "run.txt");
    EXPECT_EQ(json["interval_s"], 2);
    EXPECT_GE(json["counts"]["readings_answered"].get<int>(), 2);
    EXPECT_TRUE(json["latest"]["impedance_ohm"].is_number()) << json.dump();
    EXPECT_TRUE(json["started"].is_string());
    EXPECT_EQ(json["record"]["format"], "varkel-run");

    // 1200 by 800 lies inside the allowed range and on a 100-pixel step, so the picture comes back
    // at exactly that size.
    const HttpAnswer chart = Get(m_run.Port(), "/api/chart.png?width=1200&height=800");
    ASSERT_EQ(chart.status, 200);
    EXPECT_EQ(chart.headers.at("content-type"), "image/png");
    EXPECT_EQ(QImage::fromData(chart.body, "PNG").size(), QSize(1200, 800));
    // Width 390 rounds to the nearest 100, giving 400, and height 5000 is clamped to the 1600
    // maximum. log=1 changes the drawing but not the size.
    EXPECT_EQ(QImage::fromData(Get(m_run.Port(), "/api/chart.png?width=390&height=5000&log=1").body,
                               "PNG")
                  .size(),
              QSize(400, 1600));

    // from=0 asks for every sample so far. Each sample must be an array of three values.
    const nlohmann::json samples = Json(Get(m_run.Port(), "/api/samples?from=0"));
    EXPECT_GE(samples["count"].get<int>(), 2);
    EXPECT_EQ(samples["samples"][0].size(), 3u);

    // The files as they are: what the data file held when asked, whole lines.
    const HttpAnswer data = Get(m_run.Port(), "/data.txt");
    ASSERT_EQ(data.status, 200);
    // The file is read after the answer came, so the run may have added lines since. compare(0, n,
    // body) == 0 only requires the served body to be a prefix of the file.
    const std::string onDisk = ReadWholeFile(m_run.DataFile());
    EXPECT_EQ(onDisk.compare(0, data.body.size(), data.body.toStdString()), 0);
    EXPECT_TRUE(data.body.endsWith('\n'));
    // Json parses without exceptions, so a body that is not JSON shows up as is_discarded() rather
    // than throwing.
    EXPECT_FALSE(Json(Get(m_run.Port(), "/record.json")).is_discarded());

    // A raw HEAD request must carry the Content-Length of the status answer but no body bytes.
    // Connection: close ends the exchange after one answer.
    const HttpAnswer head = SendRaw(
        m_run.Port(), "HEAD /api/status HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(head.status, 200);
    EXPECT_GT(std::stoi(head.headers.at("content-length")), 0);
    EXPECT_TRUE(head.body.isEmpty());

    const HttpAnswer page = Get(m_run.Port(), "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("/api/chart.png"));
}

TEST_F(ServeEndToEnd, RefusalsHoldAndLeakNoOtherFile) {
    Serve({"--serve", "127.0.0.1:0"});
    ASSERT_TRUE(m_run.WaitForSamples(1));
    // The file sits in the run's directory, beside the data file, so any path that escaped the
    // served names would reach it. Every answer below is checked for its bytes and for the "root:"
    // text of /etc/passwd.
    std::ofstream(m_run.Dir().File("secret.txt")) << "secret-bytes";
    const std::string secret = m_run.Dir().File("secret.txt");
    // These cases pin the limits between them. A 2001-byte target is still read and gets 404,
    // while a 3001-byte one gets 414. A single 10000-byte header gets 431, and a header line
    // without a colon gets 400. Content-Length on a GET gets 400. The methods other than GET and
    // HEAD get 405 even when they carry a body.
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {"POST /api/status HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcd", 405},
        {"PUT /data.txt HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405},
        {"DELETE /data.txt HTTP/1.1\r\n\r\n", 405},
        {"GET /../secret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET /../../../../etc/passwd HTTP/1.1\r\n\r\n", 404},
        {"GET /%2e%2e/%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n\r\n", 404},
        {"GET /data.txt/..%2fsecret.txt HTTP/1.1\r\n\r\n", 404},
        {"GET " + secret + " HTTP/1.1\r\n\r\n", 404},
        {"GET //etc/passwd HTTP/1.1\r\n\r\n", 404},
        {"GET file:///etc/passwd HTTP/1.1\r\n\r\n", 404},
        {"GET /" + std::string(2000, 'a') + " HTTP/1.1\r\n\r\n", 404},
        {"GET /" + std::string(3000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"GET /" + std::string(100000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"GET / HTTP/1.1\r\nX-Big: " + std::string(10000, 'b') + "\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\n" + std::string(40 * 7, 'x') + "\r\n\r\n", 400},
        {[] {
             // Forty headers, each only a few bytes, so the 431 can come only from how many there
             // are, not their size.
             std::string many = "GET / HTTP/1.1\r\n";
             for (int i = 0; i < 40; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
             return many + "\r\n";
         }(),
         431},
        {"GET /data.txt HTTP/1.1\r\nContent-Length: 100\r\n\r\n", 400},
        {"GARBAGE\r\n\r\n", 400},
    };
    // Each case goes out on its own raw connection. The trace keeps only the first 60 bytes so the
    // 100000-byte case stays readable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 60));
        const HttpAnswer answer = SendRaw(m_run.Port(), QByteArray::fromStdString(c.request));
        EXPECT_EQ(answer.status, c.status) << answer.raw.left(200).toStdString();
        EXPECT_FALSE(answer.raw.contains("secret-bytes"));
        EXPECT_FALSE(answer.raw.contains("root:"));
    }
    // Still serving after all of it.
    EXPECT_EQ(Get(m_run.Port(), "/api/status").status, 200);
}

TEST_F(ServeEndToEnd, AnyAddressButLoopbackNeedsTheTokenOnEveryRequest) {
    Serve({"--serve", "0.0.0.0:0"});
    const std::regex withToken("\\?token=([0-9a-f]{32})$");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(m_run.Url(), match, withToken)) << m_run.Url();
    const std::string token = match[1];
    // The token is passed along because, without it, the polling requests themselves would be
    // answered 401.
    ASSERT_TRUE(m_run.WaitForSamples(1, token));

    // An unknown path and a wrong token are refused the same way as real routes, so the token is
    // checked before any routing. No refusal may name the data file or the run's state.
    for (const char* target : {"/", "/api/status", "/api/chart.png", "/data.txt", "/record.json",
                               "/api/samples", "/nowhere", "/api/status?token=0"}) {
        SCOPED_TRACE(target);
        const HttpAnswer refused = Get(m_run.Port(), target);
        EXPECT_EQ(refused.status, 401);
        EXPECT_FALSE(refused.body.contains("run.txt"));
        EXPECT_FALSE(refused.body.contains("measuring"));
    }
    // A POST without the token gets 401, not 405: the token is checked before the method.
    EXPECT_EQ(SendRaw(m_run.Port(), "POST /api/status HTTP/1.1\r\n\r\n").status, 401);
    // The token is taken either in the query or in an Authorization Bearer header, on the status
    // route and on the data file alike.
    EXPECT_EQ(Get(m_run.Port(), "/api/status?token=" + token).status, 200);
    EXPECT_EQ(Get(m_run.Port(), "/api/status", "Authorization: Bearer " + token + "\r\n").status,
              200);
    EXPECT_EQ(Get(m_run.Port(), "/data.txt?token=" + token).status, 200);
    // A host name of any kind: the token is what counts here.
    EXPECT_EQ(Get(m_run.Port(), "/api/status?token=" + token, "Host: lab-pc:8080\r\n").status, 200);
}

TEST_F(ServeEndToEnd, HttpsWithTheGivenCertificate) {
    TempDir keys;
    const std::string cert = keys.File("cert.pem");
    const std::string key = keys.File("key.pem");
    // A self-signed certificate for localhost. -nodes leaves the key without a passphrase so the
    // server can load it with no prompt.
    const ProcessResult made =
        RunProcess(keys.Path().string(), "/usr/bin/openssl",
                   {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=localhost"});
    ASSERT_EQ(made.status, 0) << made.err;

    // Certificate and key are given together, as the command line requires, and the URL must
    // switch to https.
    Serve({"--serve", "127.0.0.1:0", "--serve-cert", cert, "--serve-key", key});
    EXPECT_EQ(m_run.Url().rfind("https://127.0.0.1:", 0), 0u) << m_run.Url();
    ASSERT_TRUE(m_run.WaitForSamples(1, {}, true));
    const HttpAnswer status = Get(m_run.Port(), "/api/status", {}, true);
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(Json(status)["state"], "measuring");
    // Plain HTTP on the same port learns nothing.
    const HttpAnswer plain = Get(m_run.Port(), "/api/status");
    // Plain HTTP on the TLS port is expected to yield no HTTP status at all (0) and none of the
    // status JSON.
    EXPECT_EQ(plain.status, 0);
    EXPECT_FALSE(plain.raw.contains("measuring"));
}

TEST_F(ServeEndToEnd, ClientsThatSendSlowlyOrNeverReadDoNotStopItOrTheRun) {
    Serve({"--serve", "127.0.0.1:0"});
    ASSERT_TRUE(m_run.WaitForSamples(1));
    // Half a request head each, never finished; and clients that ask for pictures and data
    // and never read a byte.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // Forty connections alternate between two kinds. Even ones send half a request head whose last
    // header never ends. Odd ones pipeline 50 requests for the largest chart size.
    for (int i = 0; i < 40; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        // A one-byte read buffer keeps the client from draining what the server sends, so the
        // server's answers to the odd sockets back up unread.
        socket->setReadBufferSize(1);
        socket->connectToHost("127.0.0.1", static_cast<quint16>(m_run.Port()));
        ASSERT_TRUE(socket->waitForConnected(10000));
        if (i % 2 == 0) {
            socket->write("GET /api/status HTTP/1.1\r\nX-Slow: ");
        } else {
            QByteArray many;
            for (int k = 0; k < 50; ++k)
                many +=
                    "GET /api/chart.png?width=2400&height=1600 HTTP/1.1\r\nHost: localhost\r\n\r\n";
            socket->write(many);
        }
        // Waiting for the write means each connection's bytes have left before the next socket
        // opens.
        socket->waitForBytesWritten(10000);
        // The sockets stay open in the vector until the test ends, so every stalled connection is
        // still held during the checks below.
        idle.push_back(std::move(socket));
    }
    // The count is taken with all forty connections in place. Two more readings must then arrive,
    // or the run has stalled.
    const int before = Json(Get(m_run.Port(), "/api/status"))["samples"].get<int>();
    ASSERT_TRUE(m_run.WaitForSamples(before + 2));
    EXPECT_EQ(Get(m_run.Port(), "/api/chart.png").status, 200);
    // Every reading the run answered is on file.
    const nlohmann::json json = Json(Get(m_run.Port(), "/api/status"));
    // No reading missed and one line written per reading answered: the stalled clients cost the
    // recording nothing.
    EXPECT_EQ(json["counts"]["readings_missed"], 0);
    EXPECT_EQ(json["counts"]["lines_written"], json["counts"]["readings_answered"]);
}

TEST(ServeWindowEndToEnd, TheWindowServesTheRunItOpened) {
    TempDir dir;
    // Two lines of seven numbers each. The status below must count exactly these two samples.
    const std::string data = dir.File("night.txt");
    std::ofstream(data) << "2 0.05 -12.5 2e-06 -40.25 25000 27.75\n"
                           "4 0.06 -11.5 2e-06 -40.25 30000 28.75\n";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ChildProcess window(dir.Path().string());
    ASSERT_TRUE(window.Start(VARKEL_PATH, {data, "--serve", "127.0.0.1:0"}));
    // The port was chosen by the system, so it is read from the line the window prints on stderr.
    const std::regex served("Serving the run's page at http://127.0.0.1:([0-9]+)/");
    std::smatch match;
    std::string err;
    WaitUntil([&] {
        err = ReadWholeFile(dir.File("stderr.txt"));
        return std::regex_search(err, match, served);
    });
    // WaitUntil's result is not kept, so the search is repeated here to fail with stderr shown if
    // the line never came.
    ASSERT_TRUE(std::regex_search(err, match, served)) << err;
    const int port = std::stoi(match[1]);

    // A window opened on a file serves it as a finished run: source file, state stopped.
    const nlohmann::json status = Json(Get(port, "/api/status"));
    EXPECT_EQ(status["source"], "file");
    EXPECT_EQ(status["state"], "stopped");
    EXPECT_EQ(status["data_file"], "night.txt");
    EXPECT_EQ(status["samples"], 2);
    // The data file is served byte for byte as it is on disk.
    EXPECT_EQ(Get(port, "/data.txt").body.toStdString(), ReadWholeFile(data));
    EXPECT_EQ(QImage::fromData(Get(port, "/api/chart.png?width=800&height=600").body, "PNG").size(),
              QSize(800, 600));
    // The window is ended by SIGTERM; its exit status is not checked.
    window.Signal(SIGTERM);
    window.Wait();
}

TEST_F(ServeEndToEnd, ConnectionsThatAskNothingCannotLockOthersOut) {
    Serve({"--serve", "127.0.0.1:0"});
    ASSERT_TRUE(m_run.WaitForSamples(1));
    // More connections than the server keeps, each with half a request head.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // Three hundred connections each send half a request head and stay open until the test ends.
    for (int i = 0; i < 300; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost("127.0.0.1", static_cast<quint16>(m_run.Port()));
        ASSERT_TRUE(socket->waitForConnected(10000));
        socket->write("GET /api/status HTTP/1.1\r\nX-Slow: ");
        socket->waitForBytesWritten(10000);
        held.push_back(std::move(socket));
    }
    // This request is sent while all 300 are still held, so a connection that never finishes its
    // head must not keep a new one from being answered.
    const HttpAnswer answer = Get(m_run.Port(), "/api/status");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(Json(answer)["state"], "measuring");
}

int main(int argc, char** argv) {
    // The Qt sockets and event loops the tests use are created after this application object
    // exists.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
