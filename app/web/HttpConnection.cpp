#include "HttpConnection.h"

#include <QElapsedTimer>
#include <QSslSocket>

#include <exception>

#include "HalfClose.h"

namespace {
// How much of an answer waits in the socket at most; more is handed over as it drains.
constexpr qint64 kSliceBytes = 64 * 1024;
// Bytes kept unread in the socket: beyond that the system stops reading for us and the
// client's sending blocks.
constexpr qint64 kReadBufferBytes = 16 * 1024;
// What a refused client may still send before it is cut off.
constexpr qint64 kMaxDrainBytes = 1024 * 1024;

QByteArray Head(const WebResponse& response, qint64 length, bool keepAlive) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                      StatusReason(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += "X-Content-Type-Options: nosniff\r\n";
    // The token may be in the page's address: never passed on.
    head += "Referrer-Policy: no-referrer\r\n";
    head +=
        "Content-Security-Policy: default-src 'self'; img-src 'self'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    return head + "\r\n";
}

// Bytes handed to the socket and not yet to the system: over TLS also those encrypted.
qint64 Unsent(const QTcpSocket& socket) {
    const auto* secure = qobject_cast<const QSslSocket*>(&socket);
    return socket.bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
}
}  // namespace

qint64 MonotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

HttpConnection::HttpConnection(QTcpSocket* socket, const WebAccess& access,
                               const SnapshotBoard& board, ConnectionLimits limits, QObject* parent)
    : QObject(parent), m_socket(socket), m_access(access), m_board(board), m_limits(limits) {
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kReadBufferBytes);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_deadlineMs = MonotonicMs() + m_limits.headMs;
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::ReadRequests);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::SendMore);
    if (auto* secure = qobject_cast<QSslSocket*>(m_socket))
        connect(secure, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::SendMore);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::Close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpConnection::Close);
}

void HttpConnection::CheckDeadline(qint64 nowMs) {
    if (m_closed || nowMs < m_deadlineMs) return;
    // A head that never completes gets an answer if the socket will take one; an answer
    // that stalls is simply dropped.
    if (!m_answering && !m_lingering && m_reader.Started()) {
        m_socket->write(Head(Refusal(408), 0, false));
        m_socket->flush();
    }
    Close();
}

void HttpConnection::ReadRequests() {
    if (m_lingering) {
        while (!m_closed && m_socket->bytesAvailable() > 0) {
            m_drained += m_socket->skip(m_socket->bytesAvailable());
            if (m_drained > kMaxDrainBytes) Close();
        }
        return;
    }
    while (!m_closed && !m_answering && m_socket->bytesAvailable() > 0) {
        char buffer[4096];
        // Peek, then take only what the head used: the rest is the next request's.
        const qint64 peeked = m_socket->peek(buffer, sizeof buffer);
        if (peeked <= 0) return;
        std::size_t used = 0;
        const HttpRequestReader::Result result =
            m_reader.Feed(buffer, static_cast<std::size_t>(peeked), &used);
        m_socket->skip(static_cast<qint64>(used));
        if (result == HttpRequestReader::Result::Refused) {
            Answer(Refusal(m_reader.RefusalStatus()), false, false);
            return;
        }
        if (result == HttpRequestReader::Result::Complete) {
            const HttpRequest& request = m_reader.Request();
            WebResponse response;
            try {
                response = AnswerRequest(request, m_access, m_board);
            } catch (const std::exception&) {
                // Whatever went wrong with one answer, the process (and the run) goes on.
                response = Refusal(500);
            }
            Answer(std::move(response), request.method == "HEAD", request.keepAlive);
            return;
        }
    }
}

void HttpConnection::Answer(WebResponse response, bool headOnly, bool keepAlive) {
    keepAlive = keepAlive && !response.close;
    m_closeAfter = !keepAlive;
    m_lingerAfter = response.close;
    m_answering = true;
    const qint64 length = response.file ? response.fileLength : response.body.size();
    m_socket->write(Head(response, length, keepAlive));
    m_body = headOnly ? QByteArray() : response.body;
    m_bodySent = 0;
    m_file = headOnly ? nullptr : response.file;
    m_fileLeft = headOnly ? 0 : response.fileLength;
    m_deadlineMs = MonotonicMs() + m_limits.stallMs;
    SendMore();
}

void HttpConnection::SendMore() {
    if (m_closed || !m_answering) return;
    m_deadlineMs = MonotonicMs() + m_limits.stallMs;
    while (Unsent(*m_socket) < kSliceBytes) {
        if (m_bodySent < m_body.size()) {
            const qint64 n = std::min<qint64>(kSliceBytes, m_body.size() - m_bodySent);
            m_socket->write(m_body.constData() + m_bodySent, n);
            m_bodySent += n;
        } else if (m_file && m_fileLeft > 0) {
            const QByteArray slice = m_file->read(std::min<qint64>(kSliceBytes, m_fileLeft));
            if (slice.isEmpty()) {
                Close();  // the file shrank: the length promised cannot be kept
                return;
            }
            m_socket->write(slice);
            m_fileLeft -= slice.size();
        } else {
            break;
        }
    }
    const bool allHandedOver = m_bodySent >= m_body.size() && (!m_file || m_fileLeft <= 0);
    if (!allHandedOver || Unsent(*m_socket) > 0) return;
    // The whole answer has left.
    m_answering = false;
    m_body.clear();
    m_file.reset();
    if (m_lingerAfter) {
        Linger();
        return;
    }
    if (m_closeAfter) {
        // Finished when the socket says it is disconnected (see Close); anything the client
        // sends meanwhile is drained, not answered.
        m_lingering = true;
        m_deadlineMs = MonotonicMs() + m_limits.stallMs;
        m_socket->disconnectFromHost();
        return;
    }
    m_reader.Reset();
    m_deadlineMs = MonotonicMs() + m_limits.headMs;
    ReadRequests();
}

void HttpConnection::Linger() {
    // Closing with unread bytes would make the system reset the connection, and the client
    // could lose the answer before reading it: end our side, drain theirs for a while.
    m_lingering = true;
    m_deadlineMs = MonotonicMs() + m_limits.lingerMs;
    HalfClose(m_socket->socketDescriptor());
    ReadRequests();
}

void HttpConnection::Close() {
    if (m_closed) return;
    m_closed = true;
    m_socket->abort();
    emit finished(this);
}
