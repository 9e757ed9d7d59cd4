#pragma once
// One client's connection: reads one request head at a time under the reader's limits,
// answers it, and reads the next only when the answer has left. The answer is handed to
// the socket a slice at a time as the client takes it, so a client that reads slowly or
// never holds at most a slice or two of memory and is dropped when it stalls.

#include <QByteArray>
#include <QObject>

#include <memory>

#include "HttpRequest.h"
#include "WebRoutes.h"

class QTcpSocket;
class SnapshotBoard;

struct ConnectionLimits {
    qint64 headMs = 10000;   // a whole request head must come within this of its wait
    qint64 stallMs = 20000;  // an answer that makes no progress this long ends the connection
    qint64 lingerMs = 2000;  // after a refusal: how long the rest of the request is drained
};

class HttpConnection : public QObject {
    Q_OBJECT
public:
    // Takes socket (connected, or still in its TLS handshake) as its child.
    HttpConnection(QTcpSocket* socket, const WebAccess& access, const SnapshotBoard& board,
                   ConnectionLimits limits, QObject* parent = nullptr);

    // Closes the connection when its time is up; the server calls it every second.
    void CheckDeadline(qint64 nowMs);
    // Waiting for a request head (none begun, or one still coming): a connection the server
    // may drop for a new client when it is full. Its deadline says how long it has waited.
    bool WaitingForRequest() const { return !m_closed && !m_answering && !m_lingering; }
    qint64 DeadlineMs() const { return m_deadlineMs; }
    // Ends the connection at once.
    void Drop() { Close(); }

signals:
    void finished(HttpConnection* connection);

private:
    void ReadRequests();
    void Answer(WebResponse response, bool headOnly, bool keepAlive);
    void SendMore();
    void Close();

    QTcpSocket* m_socket;
    const WebAccess& m_access;
    const SnapshotBoard& m_board;
    ConnectionLimits m_limits;
    HttpRequestReader m_reader;

    void Linger();

    bool m_answering = false;
    bool m_closeAfter = false;
    bool m_lingerAfter = false;  // a refused request: what the client still sends is drained
    bool m_lingering = false;
    qint64 m_drained = 0;
    bool m_closed = false;
    QByteArray m_body;
    qint64 m_bodySent = 0;
    std::shared_ptr<QFile> m_file;
    qint64 m_fileLeft = 0;
    qint64 m_deadlineMs = 0;  // on the server's monotonic clock
};

// Milliseconds on a monotonic clock, the one deadlines are set on.
qint64 MonotonicMs();
