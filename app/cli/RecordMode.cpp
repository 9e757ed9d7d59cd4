// varkel --record: the Qt side of a recording without a window. Qt's serial port wants a
// QCoreApplication in the process; no event loop runs, the recording blocks on its own.
// With --serve, the web page is served from a thread of its own and the recording only
// publishes a snapshot after each tick; the charts it draws need a QGuiApplication.

#include <QCoreApplication>
#include <QGuiApplication>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "CliModes.h"
#include "MessageStream.h"
#include "QtMessages.h"
#include "RecordTarget.h"
#include "Recording.h"
#include "StdinLines.h"
#include "StopRequest.h"
#include "app/CommandLine.h"
#include "app/mqtt/RunPublisher.h"
#include "app/ports/PortFactory.h"
#include "app/web/SnapshotMaker.h"
#include "app/web/WebService.h"
#include "measure/Clock.h"

namespace {
// How long the end of a run waits for the broker to take what is still queued: bounded, so
// a slow broker cannot hold the program, and only while it is connected.
constexpr int kMqttDrainMs = 5000;

std::unique_ptr<RunPublisher> PublisherFor(const CommandLine& line, Clock& clock) {
    if (!line.mqtt.Enabled()) return nullptr;
    MqttSettings settings = line.mqtt;
    if (settings.topicPrefix.empty()) {
        settings.topicPrefix = DefaultTopicPrefix(LocalHostName(), line.port);
    }
    if (const char* password = std::getenv(kMqttPasswordVariable)) settings.password = password;
    return std::make_unique<RunPublisher>(std::move(settings), clock);
}
}  // namespace

int RecordFromCommandLine(const CommandLine& line) {
    PrefixedLineStream err(std::cerr);
    const std::string refusal = RefuseRecordTarget(line.recordFile, line.overwrite);
    if (!refusal.empty()) {
        err << refusal << std::endl;
        return 2;
    }
    // The clock counts from here, as the program's clock counts from its start.
    SteadyClock clock;
    int argc = 1;
    char name[] = "varkel";
    char* argv[] = {name, nullptr};
    FilterQtMessages();
    // Text in the served charts needs a font system, which needs a platform, not a screen.
    if (line.serve && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        line.serve ? std::make_unique<QGuiApplication>(argc, argv)
                   : std::make_unique<QCoreApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    InstallStopHandlers();

    WebService web;
    SnapshotMaker snapshots;
    TickWatch watch;
    if (line.serve) {
        if (!web.Start(ServeRequestFor(line))) {
            err << "Can't serve the web page: " << web.Error() << "." << std::endl;
            return 1;
        }
        err << ServingMessage(web) << std::endl;
        watch = [&](const MeasurementRun& run, const Readings& readings, const SampleStore& store,
                    const TickReport& tick) {
            web.Board().Publish(snapshots.FromRun(run, readings, store, tick));
        };
    }

    const PortMap ports = PortMapFor(line);
    DefaultPortFactory factory;
    RecordRequest request;
    request.file = line.recordFile;
    request.port = line.port;
    request.interval = line.interval;
    request.readings = line.readings;
    const std::unique_ptr<RunPublisher> publisher = PublisherFor(line, clock);
    // A line typed or piped in marks an event; the end of the input ends nothing.
    StdinLines input;
    const int status = RunRecording(
        request, ports, factory, clock, std::cout, err, StopRequested, publisher.get(),
        [&input] { return input.TakeLines(); }, watch);
    if (publisher) {
        publisher->Close(kMqttDrainMs);
        for (const std::string& notice : publisher->TakeNotices()) err << notice << std::endl;
    }
    return status;
}
