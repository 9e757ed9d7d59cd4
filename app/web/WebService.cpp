/*
 * Runs a WebServer on a QThread of its own and keeps the URL, token and port a caller reports.
 * Start parses the host, builds a TLS configuration from the PEM files when a certificate is
 * named, and makes a token only for a non-loopback address. It then creates the server, moves it
 * to the thread and has that thread call listen, waiting for the answer. Stop ends the thread, and
 * the thread's finished signal deletes the server there. ServeRequestFor and ServingMessage carry
 * the command line in and the result out.
 */
#include "WebService.h"

#include <QFile>
#include <QHostInfo>
#include <QSslCertificate>
#include <QSslKey>

#include "AccessToken.h"
#include "WebServer.h"
#include "app/CommandLine.h"

namespace {
bool ReadPem(const std::string& path, QByteArray* data, std::string* error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "can't read " + path + ": " + file.errorString().toStdString();
        return false;
    }
    *data = file.read(1 << 20);
    return true;
}

// The TLS settings from a PEM certificate (chain) and key; null on error.
QSslConfiguration TlsFrom(const ServeRequest& request, std::string* error) {
    QByteArray certData;
    QByteArray keyData;
    // Short-circuits: when the certificate can't be read, the key is never opened and error names
    // the certificate file.
    if (!ReadPem(request.certFile, &certData, error) || !ReadPem(request.keyFile, &keyData, error))
        return {};
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certData, QSsl::Pem);
    if (chain.isEmpty()) {
        *error = request.certFile + " holds no PEM certificate";
        return {};
    }
    // RSA is tried first, then EC; no passphrase is passed, so only an unencrypted key gives a
    // non-null QSslKey.
    QSslKey key(keyData, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) key = QSslKey(keyData, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        *error = request.keyFile + " holds no unencrypted PEM key (RSA or EC)";
        return {};
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // The server asks no certificate of its clients.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

std::string UrlHost(const QHostAddress& address) {
    // A wildcard address can't be opened from a browser, so the machine's host name stands in; an
    // IPv6 literal gets brackets as URLs require, e.g. "[::1]".
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 ||
        address == QHostAddress::Any) {
        return QHostInfo::localHostName().toStdString();
    }
    const std::string text = address.toString().toStdString();
    return address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + text + "]" : text;
}
}  // namespace

WebService::WebService() = default;

WebService::~WebService() { Stop(); }

bool WebService::Start(const ServeRequest& request) {
    // Stopping first means a second Start never leaves an earlier thread and server running.
    Stop();
    m_error.clear();
    QHostAddress address;
    if (request.host == "localhost") {
        address = QHostAddress(QHostAddress::LocalHost);
    } else if (!address.setAddress(QString::fromStdString(request.host))) {
        m_error = request.host + " is not an IP address (or localhost)";
        return false;
    }
    QSslConfiguration tls;
    const bool secure = !request.certFile.empty();
    if (secure) {
        if (!QSslSocket::supportsSsl()) {
            m_error = "this system offers no TLS library for HTTPS";
            return false;
        }
        tls = TlsFrom(request, &m_error);
        if (tls.isNull()) return false;
    }
    WebAccess access;
    access.loopback = address.isLoopback();
    // A loopback server gets no token, so its WebAccess asks requests for none.
    if (!access.loopback) access.token = MakeAccessToken();

    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName("web server");
    auto* server = new WebServer(m_board, access, tls);
    server->moveToThread(m_thread.get());
    // Deleting the server on the thread's finished signal runs the deletion in the server's own
    // thread, which Stop relies on.
    QObject::connect(m_thread.get(), &QThread::finished, server, &QObject::deleteLater);
    m_thread->start();
    bool listening = false;
    QString why;
    // The lambda runs in the server's thread while this thread blocks, so capturing locals by
    // reference holds; the thread has to be started already or the call would never return.
    QMetaObject::invokeMethod(
        server,
        [&]() {
            listening = server->listen(address, static_cast<quint16>(request.port));
            if (!listening) why = server->errorString();
        },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        m_error = "can't listen on " + request.host + ":" + std::to_string(request.port) + ": " +
                  why.toStdString();
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
        return false;
    }
    m_server = server;
    // This is the port actually bound, so a request for port 0 reports the free one the system
    // chose.
    m_port = server->serverPort();
    m_token = access.token;
    m_url = std::string(secure ? "https://" : "http://") + UrlHost(address) + ":" +
            std::to_string(m_port) + "/";
    if (!m_token.empty()) m_url += "?token=" + m_token;
    return true;
}

void WebService::Stop() {
    if (!m_thread) return;
    // The server and every connection are deleted in their own thread as it ends.
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_server = nullptr;
    m_url.clear();
    m_token.clear();
    m_port = 0;
}

ServeRequest ServeRequestFor(const CommandLine& line) {
    ServeRequest request;
    request.host = line.serveAt.host;
    request.port = line.serveAt.port;
    request.certFile = line.serveCert;
    request.keyFile = line.serveKey;
    return request;
}

std::string ServingMessage(const WebService& service) {
    std::string text = "Serving the run's page at " + service.Url();
    if (service.Token().empty()) return text + " (this machine only)";
    text += "\nEvery request needs the token " + service.Token() + " (in the URL above)";
    if (service.Url().rfind("http://", 0) == 0) {
        text +=
            "; without --serve-cert it crosses the network in clear: an SSH tunnel to a "
            "loopback address is safer";
    }
    return text + ".";
}
