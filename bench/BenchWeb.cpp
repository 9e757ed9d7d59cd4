// varkel-bench-web: the run's web page under load. Prints
//  - the time to answer /api/chart.png at 1200 x 800 for a run of 65,536 samples, drawn
//    (the first client after a reading) and from the snapshot's cache (every other client);
//  - for a real `varkel --record --port sim --interval 2 --serve` loaded by CLIENTS clients
//    fetching status and charts as fast as they are answered and a slowloris client for
//    SECONDS: readings per minute, answers per second, and the latency from a reading's line
//    on disk to /api/status reporting it (the page polls every second: add up to 1 s).
//
// usage: varkel-bench-web [SECONDS] [CLIENTS]   (default 60 and 50)

#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "LoadClients.h"
#include "app/web/SnapshotMaker.h"
#include "app/web/WebService.h"
#include "app/web/WebSnapshot.h"
#include "view/RecordedRun.h"

namespace {
// GET target on 127.0.0.1:port; the answer's body ("" when none came).
QByteArray Fetch(int port, const QByteArray& target) {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
    if (!socket.waitForConnected(10000)) return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray raw;
    while (socket.waitForReadyRead(10000)) raw += socket.readAll();
    raw += socket.readAll();
    const qsizetype end = raw.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : raw.mid(end + 4);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::shared_ptr<const RecordedRun> SyntheticRun(int samples) {
    auto run = std::make_shared<RecordedRun>();
    for (int i = 0; i < samples; ++i) {
        const double t = i * 2.0 / 60.0;
        AddSample(*run, t, 1000.0 + 200.0 * std::sin(t / 50.0) + (i % 7),
                  -30.0 + 5.0 * std::cos(t / 80.0));
    }
    if (samples > 0) run->last.impedance = run->impedance[samples - 1];
    return run;
}

void BenchChart() {
    WebService service;
    if (!service.Start({})) {
        std::printf("can't serve: %s\n", service.Error().c_str());
        return;
    }
    SnapshotMaker maker;
    const auto run = SyntheticRun(65536);
    std::vector<double> drawn;
    std::vector<double> cached;
    for (int i = 0; i < 10; ++i) {
        service.Board().Publish(maker.FromRecordedRun(run, "bench.txt"));
        for (int k = 0; k < 5; ++k) {
            QElapsedTimer timer;
            timer.start();
            const QByteArray png = Fetch(service.Port(), "/api/chart.png?width=1200&height=800");
            (k == 0 ? drawn : cached).push_back(timer.nsecsElapsed() / 1e6);
            if (!png.startsWith("\x89PNG")) std::printf("no picture came\n");
        }
    }
    std::printf(
        "/api/chart.png 1200x800, 65536 samples: drawn %.1f ms (median of %zu), "
        "cached %.2f ms (median of %zu)\n",
        Median(drawn), drawn.size(), Median(cached), cached.size());
}

long long Lines(const std::string& path) {
    std::ifstream in(path);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

// Resident memory of process pid in KiB (Linux), or -1.
long long ResidentKiB(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
    }
    return -1;
}

long long AnsweredNow(int port) {
    const QByteArray body = Fetch(port, "/api/status");
    const QRegularExpression answered("\"readings_answered\":([0-9]+)");
    const auto match = answered.match(QString::fromUtf8(body));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

void BenchUnderLoad(int seconds, int clients) {
    QTemporaryDir dir;
    const std::string data = dir.filePath("run.txt").toStdString();
    QProcess varkel;
    varkel.setProcessChannelMode(QProcess::SeparateChannels);
    varkel.start(VARKEL_PATH, {"--record", QString::fromStdString(data), "--port", "sim",
                               "--interval", "2", "--serve", "127.0.0.1:0"});
    QByteArray err;
    int port = 0;
    const QRegularExpression served("Serving the run's page at http://127.0.0.1:([0-9]+)/");
    while (port == 0 && varkel.waitForReadyRead(10000)) {
        err += varkel.readAllStandardError();
        const auto match = served.match(QString::fromUtf8(err));
        if (match.hasMatch()) port = match.captured(1).toInt();
    }
    if (port == 0) {
        std::printf("varkel did not serve: %s\n", err.constData());
        return;
    }

    const long long residentBefore = ResidentKiB(varkel.processId());
    LoadClients load;
    load.Start(port, {}, clients, 100);
    QElapsedTimer clock;
    clock.start();
    std::vector<double> latencies;
    const long long linesBefore = Lines(data);
    long long lines = linesBefore;
    while (clock.elapsed() < seconds * 1000LL) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const long long now = Lines(data);
        if (now == lines) continue;
        lines = now;
        // A new line is on disk: how long until the page's status says so.
        QElapsedTimer latency;
        latency.start();
        while (AnsweredNow(port) < now && latency.elapsed() < 10000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        latencies.push_back(latency.nsecsElapsed() / 1e6);
    }
    const long long residentLoaded = ResidentKiB(varkel.processId());
    load.Stop();
    const double minutes = clock.elapsed() / 60000.0;
    varkel.terminate();
    varkel.waitForFinished(10000);
    err += varkel.readAllStandardError();
    const long long taken = lines - linesBefore;
    std::printf(
        "under load (%d clients + slowloris on 100 connections, %d s, interval 2 s): "
        "%.1f readings per minute (30 expected), %.0f answers per second, %lld "
        "failed\n",
        clients, seconds, taken / minutes, load.Answers() / (minutes * 60.0),
        static_cast<long long>(load.Failures()));
    if (!latencies.empty()) {
        std::printf(
            "line on disk to /api/status: median %.1f ms, max %.1f ms over %zu readings "
            "(the page asks every 1000 ms)\n",
            Median(latencies), *std::max_element(latencies.begin(), latencies.end()),
            latencies.size());
    }
    std::printf("varkel's resident memory: %lld KiB before the load, %lld KiB at its end\n",
                residentBefore, residentLoaded);
    std::printf("%s", err.constData());
}
}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 50;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchChart();
    BenchUnderLoad(seconds, clients);
    return 0;
}
