#pragma once
// The server of a run's web page: listens on one address, accepts at most kMaxConnections
// clients at a time (plain or TLS; when full, a new client takes the place of the one that
// has waited longest without a request), answers each from the latest snapshot on the
// board, and drops connections whose time is up. Lives in the thread it was made in; WebService
// runs it in a thread of its own.

#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include <set>

#include "HttpConnection.h"
#include "WebRoutes.h"

class SnapshotBoard;

class WebServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 256;

    // tls: empty (null) for plain HTTP.
    WebServer(const SnapshotBoard& board, WebAccess access, QSslConfiguration tls,
              ConnectionLimits limits = {}, QObject* parent = nullptr);
    ~WebServer() override;

    int ConnectionCount() const { return static_cast<int>(m_connections.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Sweep();
    // Drops one connection that is only waiting, if there is one.
    void MakeRoom();

    const SnapshotBoard& m_board;
    WebAccess m_access;
    QSslConfiguration m_tls;
    ConnectionLimits m_limits;
    std::set<HttpConnection*> m_connections;
    QTimer m_sweep;
};
