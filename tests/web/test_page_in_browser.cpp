// The page in headless Chromium, driven over its DevTools protocol: it shows the run and
// changes by itself when a reading arrives, without reloading, chart picture included.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebSocket>

#include <csignal>
#include <optional>

#include <nlohmann/json.hpp>

#include "ServedRun.h"

namespace {
// A page target of the browser, asked to evaluate expressions one at a time.
class DevToolsPage {
public:
    bool Open(const std::string& webSocketUrl) {
        QEventLoop loop;
        QObject::connect(&m_socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        m_socket.open(QUrl(QString::fromStdString(webSocketUrl)));
        loop.exec();
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }

    // The value of expression, or nullopt when the page gave none in time.
    std::optional<nlohmann::json> Evaluate(const std::string& expression) {
        const int id = ++m_nextId;
        nlohmann::json call = {{"id", id},
                               {"method", "Runtime.evaluate"},
                               {"params", {{"expression", expression}, {"returnByValue", true}}}};
        std::optional<nlohmann::json> value;
        QEventLoop loop;
        const auto connection = QObject::connect(
            &m_socket, &QWebSocket::textMessageReceived, &loop, [&](const QString& text) {
                const auto message = nlohmann::json::parse(text.toStdString(), nullptr, false);
                if (!message.is_object() || message.value("id", 0) != id) return;
                const auto& result = message["result"]["result"];
                if (result.contains("value")) value = result["value"];
                loop.quit();
            });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        m_socket.sendTextMessage(QString::fromStdString(call.dump()));
        loop.exec();
        QObject::disconnect(connection);
        return value;
    }

private:
    QWebSocket m_socket;
    int m_nextId = 0;
};

// Waits (with the event loop running) until predicate holds or limitMs pass.
bool WaitWithEvents(const std::function<bool()>& predicate, int limitMs = 45000) {
    for (int waited = 0; waited < limitMs; waited += 250) {
        if (predicate()) return true;
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return predicate();
}

std::int64_t Number(const std::optional<nlohmann::json>& value) {
    if (!value || !value->is_string()) return -1;
    try {
        return std::stoll(value->get<std::string>());
    } catch (...) {
        return -1;
    }
}
}  // namespace

TEST(PageInBrowser, ChangesByItselfWhenAReadingArrives) {
    ServedRun run;
    std::string why;
    ASSERT_TRUE(run.Start({"--serve", "127.0.0.1:0"}, &why, true)) << why;
    ASSERT_TRUE(run.WaitForSamples(1));

    TempDir browserDir;
    const std::string profile = browserDir.File("profile");
    ChildProcess browser(browserDir.Path().string());
    ASSERT_TRUE(browser.Start(
        CHROMIUM_PATH, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                        "--no-first-run", "--user-data-dir=" + profile, "--remote-debugging-port=0",
                        "--remote-allow-origins=*", "--window-size=412,900", run.Url()}));
    // The browser names its DevTools port in the profile once it listens.
    std::string active;
    WaitUntil([&] {
        active = ReadWholeFile(profile + "/DevToolsActivePort");
        return active.find('\n') != std::string::npos;
    });
    ASSERT_NE(active.find('\n'), std::string::npos) << ReadWholeFile(browserDir.File("stderr.txt"));
    const int devtoolsPort = std::stoi(active.substr(0, active.find('\n')));

    std::string pageSocket;
    WaitUntil([&] {
        const auto targets = nlohmann::json::parse(
            Get(devtoolsPort, "/json/list").body.toStdString(), nullptr, false);
        if (!targets.is_array()) return false;
        for (const auto& target : targets) {
            if (target.value("type", "") == "page" &&
                target.value("url", "").rfind(run.Url(), 0) == 0) {
                // Its own URL names the host our request named, without the port.
                pageSocket = "ws://127.0.0.1:" + std::to_string(devtoolsPort) + "/devtools/page/" +
                             target.value("id", "");
            }
        }
        return !pageSocket.empty();
    });
    ASSERT_FALSE(pageSocket.empty());

    DevToolsPage page;
    ASSERT_TRUE(page.Open(pageSocket));
    // The page has shown the run once, picture included.
    std::int64_t shown = -1;
    ASSERT_TRUE(WaitWithEvents([&] {
        shown = Number(page.Evaluate("document.getElementById('taken').textContent"));
        const auto loaded = page.Evaluate("document.getElementById('chart').naturalWidth");
        return shown >= 1 && loaded && loaded->is_number() && loaded->get<int>() > 0;
    }));
    const auto firstPicture = page.Evaluate("document.getElementById('chart').src");
    ASSERT_TRUE(firstPicture && firstPicture->is_string());
    EXPECT_EQ(page.Evaluate("document.getElementById('state').textContent"),
              nlohmann::json("measuring"));
    // A mark that a reload would wipe.
    page.Evaluate("window.varkelTestMark = 'still here'");

    // The next reading comes within the interval (2 s); the page follows by itself.
    std::int64_t now = shown;
    EXPECT_TRUE(WaitWithEvents([&] {
        now = Number(page.Evaluate("document.getElementById('taken').textContent"));
        return now > shown;
    })) << "readings shown: "
        << shown;
    EXPECT_EQ(page.Evaluate("window.varkelTestMark"), nlohmann::json("still here"));
    EXPECT_TRUE(WaitWithEvents([&] {
        const auto picture = page.Evaluate("document.getElementById('chart').src");
        const auto loaded = page.Evaluate("document.getElementById('chart').complete");
        return picture && *picture != *firstPicture && loaded == nlohmann::json(true);
    }));

    // A mark typed into the recording is listed under the charts, its note as text.
    EXPECT_EQ(page.Evaluate("document.getElementById('events').hidden"), nlohmann::json(true));
    const std::string note = "salt <b>NaCl</b>";
    ASSERT_TRUE(run.Type(note));
    EXPECT_TRUE(WaitWithEvents([&] {
        const auto cell = page.Evaluate(
            "(document.querySelector('#events tbody tr td:last-child') || {}).textContent");
        return cell == nlohmann::json(note);
    }));
    EXPECT_EQ(page.Evaluate("document.getElementById('events').hidden"), nlohmann::json(false));
    EXPECT_EQ(page.Evaluate("document.querySelectorAll('#events tbody tr').length"),
              nlohmann::json(1));

    // The clock-time box asks for, and shows, the charts with a clock-time axis.
    page.Evaluate("document.getElementById('clock').click()");
    EXPECT_TRUE(WaitWithEvents([&] {
        const auto picture = page.Evaluate("document.getElementById('chart').src");
        const auto loaded = page.Evaluate(
            "document.getElementById('chart').complete && "
            "document.getElementById('chart').naturalWidth > 0");
        return picture && picture->is_string() &&
               picture->get<std::string>().find("clock=1") != std::string::npos &&
               loaded == nlohmann::json(true);
    }));

    browser.Signal(SIGTERM);
    browser.Wait();
    const ProcessResult ended = run.Stop();
    EXPECT_EQ(ended.status, 0) << ended.err;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
