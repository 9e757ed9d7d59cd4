/*
 * Drives load against a local server from background threads. Start spawns one thread per fetcher
 * running Fetch and, when asked, one thread running Trickle for all slow connections; Stop raises
 * the shared stop flag and joins them all. Fetch keeps sending GETs over a reused connection and
 * counts each whole 200 answer and each connect, write or read miss in two atomic counters that
 * other threads read. Trickle holds its connections open by sending each one more byte of an
 * unfinished head on every pass. The destructor calls Stop, so threads never outlive the object.
 */
#include "LoadClients.h"

#include <QByteArray>
#include <QTcpSocket>

#include <chrono>
#include <memory>

namespace {
// Bounds every connect, write and read wait of the fetchers, so a stalled server shows up as a
// failure after ten seconds rather than as a hang.
constexpr int kWaitMs = 10000;

// Reads one answer whole by its Content-Length; its status, or 0 when none came.
int ReadAnswer(QTcpSocket& socket) {
    QByteArray raw;
    qsizetype headEnd = -1;
    while (headEnd < 0) {
        if (!socket.waitForReadyRead(kWaitMs)) return 0;
        raw += socket.readAll();
        headEnd = raw.indexOf("\r\n\r\n");
    }
    // The header name is found case-insensitively by searching a lowered copy. A match past the
    // end of the head counts as none, so an answer without Content-Length yields 0.
    const qsizetype lengthAt = raw.toLower().indexOf("content-length:");
    if (lengthAt < 0 || lengthAt > headEnd) return 0;
    const qsizetype lineEnd = raw.indexOf("\r\n", lengthAt);
    // 15 is the length of "content-length:", so the value is the rest of that line, trimmed:
    // "Content-Length: 512" gives 512.
    const qint64 length = raw.mid(lengthAt + 15, lineEnd - lengthAt - 15).trimmed().toLongLong();
    // The body starts 4 bytes after the blank line; reading goes on until at least length bytes of
    // it are in.
    while (raw.size() - (headEnd + 4) < length) {
        if (!socket.waitForReadyRead(kWaitMs)) return 0;
        raw += socket.readAll();
    }
    // Bytes 9 to 11 hold the status code in a line like "HTTP/1.1 200 OK".
    return raw.mid(9, 3).toInt();
}
}  // namespace

LoadClients::~LoadClients() { Stop(); }

void LoadClients::Start(int port, const std::string& token, int fetchers, int slowConnections) {
    // Cleared before the threads start, so a Start after a Stop runs again.
    m_stop = false;
    for (int i = 0; i < fetchers; ++i)
        m_threads.emplace_back(&LoadClients::Fetch, this, port, token, i);
    if (slowConnections > 0)
        m_threads.emplace_back(&LoadClients::Trickle, this, port, slowConnections);
}

void LoadClients::Stop() {
    m_stop = true;
    // Each join waits until that loop sees the flag, and a thread may be inside a wait of up to
    // kWaitMs first.
    for (std::thread& thread : m_threads) thread.join();
    m_threads.clear();
}

void LoadClients::Fetch(int port, std::string token, int index) {
    const std::string auth =
        token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n";
    static const char* const kTargets[] = {
        "/api/status",
        "/api/chart.png?width=1200&height=800",
        "/api/chart.png?width=400&height=700&log=1",
        "/api/chart.png?width=1900&height=1100",
    };
    std::unique_ptr<QTcpSocket> socket;
    // n starts at index, so fetchers begin at different targets. With index 1 the order is the
    // 1200x800 chart, the 400x700 log chart, the 1900x1100 chart, then status.
    for (int n = index; !m_stop; ++n) {
        // A new socket is made only when there is none or the last one dropped, so a live
        // connection is reused across requests.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            socket = std::make_unique<QTcpSocket>();
            socket->connectToHost("127.0.0.1", static_cast<quint16>(port));
            if (!socket->waitForConnected(kWaitMs)) {
                ++m_failures;
                socket.reset();
                // The pause keeps a refused port from turning the loop into a busy spin of
                // failures.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
        }
        const std::string request = std::string("GET ") + kTargets[n % 4] +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth + "\r\n";
        socket->write(request.data(), static_cast<qint64>(request.size()));
        // Any miss, including a status other than 200, discards the socket, so the next round
        // reconnects instead of reading the rest of a broken answer.
        if (!socket->waitForBytesWritten(kWaitMs) || ReadAnswer(*socket) != 200) {
            ++m_failures;
            socket.reset();
            continue;
        }
        ++m_answers;
    }
}

void LoadClients::Trickle(int port, int connections) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    const QByteArray head = "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    std::vector<qsizetype> sent;
    while (!m_stop) {
        // Keeps connections open: a dropped one is opened again.
        for (std::size_t i = 0; i < static_cast<std::size_t>(connections); ++i) {
            if (i >= sockets.size()) {
                sockets.emplace_back();
                sent.push_back(0);
            }
            auto& socket = sockets[i];
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
                socket = std::make_unique<QTcpSocket>();
                socket->connectToHost("127.0.0.1", static_cast<quint16>(port));
                // A new connection starts the head again from its first byte.
                sent[i] = 0;
                // A failed connect is retried on the next pass and is not counted anywhere.
                if (!socket->waitForConnected(1000)) continue;
            }
            // Once the whole prefix has gone out, every further byte is 'x'. This only lengthens
            // the X-Slow value, so the head never ends.
            const char byte = sent[i] < head.size() ? head[sent[i]] : 'x';
            socket->write(&byte, 1);
            socket->waitForBytesWritten(100);
            ++sent[i];
        }
        // Each connection gets about one byte per half second.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}
