#pragma once
// Serving a run's web page from a thread of its own, so that neither clients nor the
// pictures they ask for ever take time from the run or the window. The run only publishes
// snapshots to Board().

#include <QString>
#include <QThread>

#include <memory>
#include <string>

#include "SnapshotBoard.h"

class WebServer;
struct CommandLine;

struct ServeRequest {
    std::string host = "127.0.0.1";  // an IP address or "localhost"
    int port = 0;                    // 0: a free one
    std::string certFile;            // PEM; both given: HTTPS
    std::string keyFile;
};

class WebService {
public:
    WebService();
    ~WebService();
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    // Starts listening (a running server is stopped first). False with Error() set when the
    // address, the certificate or the key is refused, or the port cannot be had.
    bool Start(const ServeRequest& request);
    void Stop();
    bool IsServing() const { return m_server != nullptr; }

    // While serving: the address to open, with the token when one is needed; the token
    // ("" on a loopback address, where none is needed).
    const std::string& Url() const { return m_url; }
    const std::string& Token() const { return m_token; }
    const std::string& Error() const { return m_error; }
    int Port() const { return m_port; }

    SnapshotBoard& Board() { return m_board; }

private:
    SnapshotBoard m_board;
    std::unique_ptr<QThread> m_thread;
    WebServer* m_server = nullptr;  // lives in m_thread
    std::string m_url;
    std::string m_token;
    std::string m_error;
    int m_port = 0;
};

// What --serve, --serve-cert and --serve-key ask for.
ServeRequest ServeRequestFor(const CommandLine& line);

// "Serving the run at http://...; the token is ... " for standard error: the full URL, and
// for a plain HTTP server reachable from elsewhere, that the token crosses the network in clear.
std::string ServingMessage(const WebService& service);
