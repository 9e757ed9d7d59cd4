#include "WebServer.h"

#include <QSslSocket>

WebServer::WebServer(const SnapshotBoard& board, WebAccess access, QSslConfiguration tls,
                     ConnectionLimits limits, QObject* parent)
    : QTcpServer(parent),
      m_board(board),
      m_access(std::move(access)),
      m_tls(std::move(tls)),
      m_limits(limits),
      m_sweep(this) {
    connect(&m_sweep, &QTimer::timeout, this, &WebServer::Sweep);
    m_sweep.start(250);
}

WebServer::~WebServer() {
    for (HttpConnection* connection : m_connections) delete connection;
}

void WebServer::incomingConnection(qintptr descriptor) {
    const bool tls = !m_tls.isNull();
    QTcpSocket* socket = tls ? new QSslSocket : new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (static_cast<int>(m_connections.size()) >= kMaxConnections) MakeRoom();
    if (static_cast<int>(m_connections.size()) >= kMaxConnections) {
        // Full: a plain client hears why; either way the socket goes at once.
        if (!tls)
            socket->write(
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n");
        socket->flush();
        socket->abort();
        delete socket;
        return;
    }
    if (tls) {
        auto* secure = static_cast<QSslSocket*>(socket);
        secure->setSslConfiguration(m_tls);
        secure->startServerEncryption();
    }
    auto* connection = new HttpConnection(socket, m_access, m_board, m_limits);
    m_connections.insert(connection);
    connect(connection, &HttpConnection::finished, this, [this](HttpConnection* done) {
        if (m_connections.erase(done)) done->deleteLater();
    });
}

void WebServer::MakeRoom() {
    // The connection that has waited longest for a request head goes: clients that hold
    // connections open without asking anything (slowloris) cannot lock others out.
    HttpConnection* oldest = nullptr;
    for (HttpConnection* connection : m_connections) {
        if (connection->WaitingForRequest() &&
            (!oldest || connection->DeadlineMs() < oldest->DeadlineMs())) {
            oldest = connection;
        }
    }
    if (oldest) oldest->Drop();
}

void WebServer::Sweep() {
    const qint64 now = MonotonicMs();
    // CheckDeadline may finish a connection, which erases it: walk a copy.
    const std::set<HttpConnection*> connections = m_connections;
    for (HttpConnection* connection : connections) {
        if (m_connections.count(connection)) connection->CheckDeadline(now);
    }
}
