// The window's web page: what it serves follows what the window shows (an opened run, then
// a live run), and View > Serve on the Network... starts and stops serving, showing the
// address and the token.

#include <QAction>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "../app/AppFixture.h"
#include "ServedRun.h"
#include "WhenModal.h"
#include "app/CommandIds.h"
#include "app/web/ServeDialog.h"
#include "app/web/WindowServing.h"
#include "measure/RunRecord.h"
#include "view/VarkelView.h"

namespace {
// Appends any query, such as a token, and parses without exceptions: a body that is not JSON gives
// a discarded value, and the comparisons on it fail instead of throwing.
nlohmann::json Status(int port, const std::string& query = {}) {
    return nlohmann::json::parse(Get(port, "/api/status" + query).body.toStdString(), nullptr,
                                 false);
}
}  // namespace

class WindowServingTest : public QObject {
    Q_OBJECT
private slots:
    void servesWhatTheWindowShows();
    void servesAnOpenedRunsMarksAsTheyAreEdited();
    void theDialogStartsAndStopsServingAndShowsTheToken();
};

// An opened file is served first, then a started measurement takes over the same running service,
// on the same port.
void WindowServingTest::servesWhatTheWindowShows() {
    TempDir docs;
    const std::string path = docs.File("sample.txt");
    // Two samples; the second line's 30000 is what the status reports as the latest impedance.
    std::ofstream(path) << "0 0.05 -12.5 2e-06 -40.25 25000 27.75\n"
                           "2 0.06 -11.5 2e-06 -40.25 30000 28.75\n";
    AppFixture f(path);
    QVERIFY(f.app->InitInstance());
    // Port 0 lets the system choose a free port, which Service().Port() then reports. Started this
    // way, requests without a token are answered.
    QVERIFY(f.app->Serving().Start({"127.0.0.1", 0, {}, {}}));
    const int port = f.app->Serving().Service().Port();

    nlohmann::json status = Status(port);
    QCOMPARE(status["source"], "file");
    QCOMPARE(status["state"], "stopped");
    QCOMPARE(status["samples"], 2);
    QCOMPARE(status["data_file"], "sample.txt");
    QCOMPARE(status["latest"]["impedance_ohm"], 30000.0);

    // Start: the live run takes the page over.
    f.prompts.dataFileName = f.dir.File("run.txt");
    f.app->View()->OnMeasurementStart();
    status = Status(port);
    QCOMPARE(status["source"], "live");
    QCOMPARE(status["state"], "measuring");
    QCOMPARE(status["samples"], 0);
    f.app->View()->OnTimer();
    f.app->View()->OnTimer();
    status = Status(port);
    QCOMPARE(status["samples"], 1);
    QCOMPARE(status["counts"]["readings_answered"], 1);
    QCOMPARE(status["data_file"], "run.txt");
    // The served data file matches the live run's file on disk byte for byte.
    QCOMPARE(Get(port, "/data.txt").body.toStdString(), ReadWholeFile(f.dir.File("run.txt")));

    f.app->View()->OnMeasurementStop();
    QCOMPARE(Status(port)["state"], "stopped");
    f.app->Serving().Stop();
    // Once stopped, nothing answers on the port, and Get reports status 0.
    QCOMPARE(Get(port, "/api/status").status, 0);
}

void WindowServingTest::servesAnOpenedRunsMarksAsTheyAreEdited() {
    TempDir docs;
    const std::string path = docs.File("marked.txt");
    std::ofstream(path) << "0 0.05 -12.5 2e-06 -40.25 25000 27.75\n"
                           "2 0.06 -11.5 2e-06 -40.25 30000 28.75\n";
    // The run record sits beside the data file, at the same path plus .json; it has no events, and
    // it has a start time.
    std::ofstream(path + ".json")
        << R"({"format":"varkel-run","format_version":1,"started_utc":"2026-12-11T03:00:00.000Z",)"
        << R"("outages":[],"events":[],"ended_utc":"2026-12-11T03:00:04.000Z",)"
        << R"("end_reason":"stopped"})";
    AppFixture f(path);
    QVERIFY(f.app->InitInstance());
    QVERIFY(f.app->Serving().Start({"127.0.0.1", 0, {}, {}}));
    const int port = f.app->Serving().Service().Port();
    QCOMPARE(Status(port)["events"], nlohmann::json::array());
    // Its start is in its record: the clock can be drawn.
    QCOMPARE(Get(port, "/api/chart.png?clock=1").headers.at("x-chart-time-axis"), "clock");

    // As Measurement > Events... saves a mark added to the opened run.
    const std::vector<RunRecord::Event> events = {{1.0, 1765422001000, "stirred"}};
    std::string error;
    // When ReplaceRunRecordEvents fails, it fills error, and QVERIFY2 prints it.
    QVERIFY2(ReplaceRunRecordEvents(path, events, &error), error.c_str());
    // Both the record on disk and the window's shown events are updated; the status then lists the
    // mark with its time in seconds.
    f.app->View()->SetShownEvents(events);
    const nlohmann::json status = Status(port);
    QCOMPARE(status["events"].size(), 1u);
    QCOMPARE(status["events"][0]["text"], "stirred");
    QCOMPARE(status["events"][0]["t_s"], 1.0);
    f.app->Serving().Stop();
}

// Through the View menu the dialog starts serving with a token, stops, and starts again with a new
// one.
void WindowServingTest::theDialogStartsAndStopsServingAndShowsTheToken() {
    AppFixture f;
    QVERIFY(f.app->InitInstance());
    QAction* serve = f.app->MainFrame()->Action(ID_VIEW_SERVE);
    QVERIFY(serve);
    QCOMPARE(serve->text(), QString("Serve on the &Network..."));

    int port = 0;
    // WhenModal runs this lambda once the ServeDialog is shown modally; Checked() below confirms
    // that it ran.
    WhenModal<ServeDialog> dialog([&](ServeDialog* d) {
        QCOMPARE(d->AddressField()->text(), QString("127.0.0.1"));
        QVERIFY(d->UrlText().isEmpty());
        // Serving on all interfaces, the page asks for a token.
        d->AddressField()->setText("0.0.0.0");
        d->OnStart();
        const std::string url = d->UrlText().toStdString();
        const std::string token = d->TokenText().toStdString();
        // The token is 32 lowercase hex digits, and the shown URL ends with it.
        QVERIFY2(std::regex_match(token, std::regex("[0-9a-f]{32}")), token.c_str());
        QVERIFY2(url.size() > token.size() &&
                     url.compare(url.size() - token.size(), token.size(), token) == 0,
                 url.c_str());
        port = f.app->Serving().Service().Port();
        // Without the token the page answers 401; with it, the state is idle, since this fixture
        // opened no run.
        QCOMPARE(Get(port, "/api/status").status, 401);
        QCOMPARE(Status(port, "?token=" + token)["state"], "idle");
        d->OnStop();
        QVERIFY(d->UrlText().isEmpty());
        QVERIFY(d->TokenText().isEmpty());
        // After OnStop even the right token gets no answer: the service is down.
        QCOMPARE(Get(port, "/api/status?token=" + token).status, 0);
        // Started again: a new token.
        d->OnStart();
        QVERIFY(d->TokenText().toStdString() != token);
    });
    // trigger() opens the modal dialog, and the lambda above runs while it is open.
    serve->trigger();
    QVERIFY(dialog.Checked());
    // Closing the dialog leaves the page served.
    QVERIFY(f.app->Serving().Service().IsServing());
}

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(WindowServingTest)
#include "test_window_serving.moc"
