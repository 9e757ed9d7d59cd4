// Publishing from the window: the Measurement menu's MQTT dialog (what the profile keeps and
// what it never keeps), and a run in the window published to a real mosquitto broker.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QtTest>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "MqttBroker.h"
#include "ViewFixture.h"
#include "WhenModal.h"
#include "app/CommandIds.h"
#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "app/MqttDlg.h"
#include "app/VarkelApp.h"
#include "app/mqtt/RunPublisher.h"
#include "measure/DataLine.h"
#include "view/VarkelView.h"

namespace {
// The application on a fake clock and a scripted amplifier, with a command line of the
// test's choosing and its profile in the test's folder.
struct WindowFixture {
    // Members are built in declaration order, so dir and clock exist before the factory takes the
    // clock's address, and the application is made last, in the body, once the line answers.
    explicit WindowFixture(const CommandLine& command = {})
        : line(std::make_shared<FakeLine>()), factory(line, &clock) {
        // The responder is set before the application exists, so it is in place for anything the
        // application asks of the line.
        line->responder = Amplifier("0.5", "-12.5", "0.02", "-40.25");
        app = std::make_unique<CVarkelApp>(command, clock, factory, prompts, Profile());
    }
    // The same path on every call, inside the test's own folder, so the fixture and later reads of
    // the profile meet on one file.
    QString Profile() const { return QString::fromStdString(dir.File("varkel.ini")); }

    TempDir dir;
    FakeClock clock;
    std::shared_ptr<FakeLine> line;
    FakePortFactory factory;
    ScriptedPrompts prompts;
    // Declared last, so destroyed first, before the clock, line, factory and prompts it was
    // handed.
    std::unique_ptr<CVarkelApp> app;
};

// Looks a dialog's child up by object name; a missing or differently typed child gives a null
// pointer.
template <typename T>
T* Field(QDialog* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}
}  // namespace

class WindowMqttTest : public QObject {
    Q_OBJECT
private slots:
    void theDialogChecksWhatItIsGiven();
    void theProfileKeepsAllButThePassword();
    void aRunInTheWindowIsPublished();
};

// Check is called without showing any dialog: an empty answer means accepted, otherwise only the
// opening words of the message are compared.
void WindowMqttTest::theDialogChecksWhatItIsGiven() {
    struct Case {
        MqttChoice choice;
        const char* problem;  // the start of what is said; empty: accepted
    };
    MqttChoice off;
    // A broker that could never pass, so its acceptance shows that nothing is checked when not
    // publishing.
    off.broker = QStringLiteral(":::");  // not publishing: nothing to check
    MqttChoice good{true, QStringLiteral("lab:1884"), QStringLiteral("a/b"), {}, {}, {}};
    MqttChoice noHost{true, QString(), {}, {}, {}, {}};
    MqttChoice badPort{true, QStringLiteral("lab:99999"), {}, {}, {}, {}};
    MqttChoice wildcard{true, QStringLiteral("lab"), QStringLiteral("a/+"), {}, {}, {}};
    // In these braces the order is publish, broker, topic prefix, two fields left empty, then the
    // CA file.
    MqttChoice noCa{true, QStringLiteral("lab"), {}, {}, {}, QStringLiteral("/nonexistent/ca")};
    const Case cases[] = {
        {off, ""},
        {good, ""},
        {noHost, "Broker: the broker's host name is missing."},
        {badPort, "Broker: the port \"99999\""},
        {wildcard, "Topic prefix: "},
        {noCa, "CA file: /nonexistent/ca cannot be read."},
    };
    for (const Case& c : cases) {
        const QString problem = CMqttDlg::Check(c.choice);
        const QString expected = QString::fromLatin1(c.problem);
        // A prefix match leaves the rest of each message free, so badPort pins only the field and
        // the value 99999.
        QVERIFY2(expected.isEmpty() ? problem.isEmpty() : problem.startsWith(expected),
                 qPrintable(c.choice.broker + " said: " + problem));
    }
}

void WindowMqttTest::theProfileKeepsAllButThePassword() {
    auto f = std::make_unique<WindowFixture>();
    QVERIFY(f->app->InitInstance());
    // With the default command line nothing publishes until the dialog turns it on.
    QVERIFY(!f->app->Publisher());
    {
        // The lambda fills and accepts the dialog once it is shown; Checked() afterwards fails the
        // test if it never ran.
        WhenModal<CMqttDlg> dialog([](CMqttDlg* d) {
            Field<QCheckBox>(d, "publish")->setChecked(true);
            Field<QLineEdit>(d, "broker")->setText(QStringLiteral("broker.lab:1884"));
            Field<QLineEdit>(d, "topic")->setText(QStringLiteral("lab/bench-3"));
            Field<QLineEdit>(d, "user")->setText(QStringLiteral("bench"));
            Field<QLineEdit>(d, "password")->setText(QStringLiteral("s3cret-word"));
            d->accept();
        });
        f->app->MainFrame()->Action(ID_MEASUREMENT_MQTT)->trigger();
        QVERIFY(dialog.Checked());
    }
    QVERIFY(f->app->Publisher());
    const MqttSettings& settings = f->app->Publisher()->Settings();
    QCOMPARE(settings.host, std::string("broker.lab"));
    QCOMPARE(settings.port, 1884);
    QCOMPARE(settings.topicPrefix, std::string("lab/bench-3"));
    QCOMPARE(settings.user, std::string("bench"));
    QCOMPARE(settings.password, std::string("s3cret-word"));
    // The profile is read as plain text, so the password must not be in it in any form.
    const std::string profile = ReadWholeFile(f->Profile().toStdString());
    QVERIFY2(profile.find("broker.lab:1884") != std::string::npos, profile.c_str());
    QVERIFY2(profile.find("bench") != std::string::npos, profile.c_str());
    QVERIFY2(profile.find("s3cret-word") == std::string::npos, profile.c_str());

    // The next session: everything back but the password.
    const QString ini = f->Profile();
    // What a next session would read back from the same file.
    const MqttChoice again = ReadMqttChoice(ini);
    QVERIFY(again.publish);
    QCOMPARE(again.broker, QStringLiteral("broker.lab:1884"));
    QCOMPARE(again.topic, QStringLiteral("lab/bench-3"));
    QCOMPARE(again.user, QStringLiteral("bench"));
    QVERIFY(again.password.isEmpty());

    // Publishing turned off: the publisher goes.
    {
        WhenModal<CMqttDlg> dialog([](CMqttDlg* d) {
            // Within the session the password is still held and offered again, though the profile
            // lacks it.
            QCOMPARE(Field<QLineEdit>(d, "password")->text(), QStringLiteral("s3cret-word"));
            Field<QCheckBox>(d, "publish")->setChecked(false);
            d->accept();
        });
        f->app->MainFrame()->Action(ID_MEASUREMENT_MQTT)->trigger();
        QVERIFY(dialog.Checked());
    }
    QVERIFY(!f->app->Publisher());
}

void WindowMqttTest::aRunInTheWindowIsPublished() {
    TempDir brokerDir;
    MqttBroker broker(brokerDir.Path().string());
    QVERIFY2(broker.Start(), broker.Error().c_str());
    // Subscribed, and waited for, before the application starts, so no early message is missed.
    MqttSubscriber watcher(broker.Port(), "window/#");
    QVERIFY(watcher.WaitSubscribed());

    // Settings given on the command line make a publisher without the dialog.
    CommandLine command;
    command.mqtt.host = "127.0.0.1";
    command.mqtt.port = broker.Port();
    command.mqtt.topicPrefix = "window";
    WindowFixture f(command);
    QVERIFY(f.app->InitInstance());
    // The name the scripted prompt answers when the run asks where to write.
    f.prompts.dataFileName = f.dir.File("run.txt");
    CVarkelView* view = f.app->View();
    view->OnMeasurementStart();
    QVERIFY(f.app->Run().IsMeasuring());
    // One tick a second on the fake clock; a reading every two.
    QVERIFY(WaitUntil([&] {
        // Each pass is one tick; qWait lets queued events and network traffic be handled before
        // the subscriber is looked at.
        view->OnTimer();
        QTest::qWait(20);
        return watcher.On("window/reading").size() >= 2;
    }));
    QVERIFY(f.app->MainFrame()->statusBar()->currentMessage().contains(
        QStringLiteral("Publishing to MQTT broker")));
    view->OnMeasurementStop();
    // Stopped and shut down first, so the data file is complete before it is read.
    f.app->ExitInstance();

    const std::vector<std::string> lines = ReadLines(f.dir.File("run.txt"));
    const auto readings = watcher.On("window/reading");
    QVERIFY(lines.size() >= 2);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto message = nlohmann::json::parse(readings[i].payload);
        QCOMPARE(message["line"].get<std::size_t>(), i + 1);
        DataRow row{};
        // An empty string from ParseDataLine means the line parsed.
        QCOMPARE(ParseDataLine(lines[i], &row), std::string());
        QCOMPARE(message["voltage"].get<double>(), row[1]);
    }
    // Stopping also publishes a state message saying "stopped".
    QVERIFY(watcher.WaitFor("window/state", [](const MqttSubscriber::Message& m) {
        return nlohmann::json::parse(m.payload)["state"] == "stopped";
    }));
}

QTEST_MAIN(WindowMqttTest)
#include "test_window_mqtt.moc"
