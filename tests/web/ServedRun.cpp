/*
 * Talks plain HTTP/1.1 to the served page and launches the recorder against a simulator. SendRaw
 * opens a plain or TLS socket to localhost, writes the bytes untouched, and reads until a whole
 * answer arrives, the server closes or time runs out. ParseAnswer splits what came into status,
 * lower-cased headers and body, and Get wraps a GET request around SendRaw. ServedRun::Start
 * launches the simulator and then the program, and polls the program's error output for the line
 * naming the URL to learn the port. Stop and WaitForSamples rely on a successful Start.
 */
#include "ServedRun.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>

#include <csignal>
#include <regex>

#include <nlohmann/json.hpp>

namespace {
// Fifteen seconds, bounding both the connect or handshake and the whole read.
constexpr int kAnswerMs = 15000;

// Status stays 0 when the bytes do not begin with "HTTP/1.1 " or the blank line has not arrived
// yet, so a partial answer reads as no answer.
HttpAnswer ParseAnswer(const QByteArray& raw) {
    HttpAnswer answer;
    answer.raw = raw;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.1 ") || end < 0) return answer;
    // Lines are split on line feeds only. The trailing carriage return of a value is removed by
    // trimmed, and a name ends at its colon.
    const QList<QByteArray> lines = raw.left(end).split('\n');
    answer.status = lines[0].mid(9, 3).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        // A repeated header name keeps only its last value.
        answer.headers[lines[i].left(colon).toLower().toStdString()] =
            lines[i].mid(colon + 1).trimmed().toStdString();
    }
    answer.body = raw.mid(end + 4);
    return answer;
}
}  // namespace

HttpAnswer SendRaw(int port, const QByteArray& bytes, bool tls) {
    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
        auto secure = std::make_unique<QSslSocket>();
        // Certificate checks are off, so whatever certificate the test server presents is
        // accepted.
        secure->setPeerVerifyMode(QSslSocket::VerifyNone);
        secure->connectToHostEncrypted("127.0.0.1", static_cast<quint16>(port));
        // On a failed connect or handshake, the result is a default answer with status 0.
        if (!secure->waitForEncrypted(kAnswerMs)) return {};
        socket = std::move(secure);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost("127.0.0.1", static_cast<quint16>(port));
        if (!socket->waitForConnected(kAnswerMs)) return {};
    }
    socket->write(bytes);
    socket->flush();
    QByteArray raw;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kAnswerMs) {
        // Waits in 200 ms slices so a closed connection ends the loop early; while still
        // connected, it keeps waiting until kAnswerMs passes.
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(200)) {
            if (socket->state() != QAbstractSocket::ConnectedState) break;
            continue;
        }
        raw += socket->readAll();
        // A whole answer on a connection kept open: done, as a browser would be.
        const HttpAnswer sofar = ParseAnswer(raw);
        const auto length = sofar.headers.find("content-length");
        // Without a Content-Length header, reading continues until close or timeout.
        if (sofar.status != 0 && length != sofar.headers.end() &&
            sofar.body.size() >= std::stoll(length->second)) {
            return sofar;
        }
    }
    // Picks up any bytes that arrived along with the close before parsing.
    raw += socket->readAll();
    return ParseAnswer(raw);
}

HttpAnswer Get(int port, const std::string& target, const std::string& headers, bool tls) {
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                                "Connection: close\r\n\r\n";
    return SendRaw(port, QByteArray::fromStdString(request), tls);
}

bool ServedRun::Start(const std::vector<std::string>& extraArgs, std::string* why, bool pipeInput) {
    if (!m_sim.Start()) {
        *why = m_sim.Error();
        return false;
    }
    m_program = std::make_unique<ChildProcess>(m_dir.Path().string());
    std::vector<std::string> args = {"--record",         m_data,       "--port",
                                     m_sim.DevicePath(), "--interval", "2"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    if (!m_program->Start(VARKEL_PATH, args, pipeInput)) {
        *why = "varkel did not start";
        return false;
    }
    const std::regex served("Serving the run's page at (https?://[^ \n]+:([0-9]+)/[^ \n]*)");
    std::smatch match;
    const std::string errPath = m_dir.File("stderr.txt");
    std::string err;
    // Polls until the line appears or the output contains "Can't", so a failed start stops the
    // wait early.
    WaitUntil([&] {
        err = ReadWholeFile(errPath);
        return std::regex_search(err, match, served) || err.find("Can't") != std::string::npos;
    });
    // Searched again because the wait may have ended on an error or a timeout rather than on the
    // line.
    if (!std::regex_search(err, match, served)) {
        *why = err;
        return false;
    }
    m_url = match[1];
    m_port = std::stoi(match[2]);
    return true;
}

ProcessResult ServedRun::Stop() {
    // Requires Start to have created the child; Wait returns how the program ended.
    m_program->Signal(SIGINT);
    return m_program->Wait();
}

bool ServedRun::WaitForSamples(int count, const std::string& token, bool tls) {
    // The token is sent as a query parameter, not as a header.
    const std::string target = token.empty() ? "/api/status" : "/api/status?token=" + token;
    return WaitUntil([&] {
        const HttpAnswer answer = Get(m_port, target, {}, tls);
        if (answer.status != 200) return false;
        // Parsing without exceptions turns a bad body into a discarded value, which is_object
        // rejects, so the poll simply tries again.
        const auto json = nlohmann::json::parse(answer.body.toStdString(), nullptr, false);
        return json.is_object() && json["samples"].get<int>() >= count;
    });
}
