#pragma once
// What the server answers to one request: the token first, then the method, then the path
// compared byte for byte with the few routes there are. No route changes anything, and no
// file is ever opened by a name the request carries: /data.txt and /record.json are the
// run's own two files, whatever else the path says.

#include <QByteArray>
#include <QFile>

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest;
class SnapshotBoard;

struct WebAccess {
    std::string token;     // required on every request when not empty
    bool loopback = true;  // bound to a loopback address: only local host names are served
};

struct WebResponse {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;              // when no file
    std::shared_ptr<QFile> file;  // open, read from its start for fileLength bytes
    qint64 fileLength = 0;
    std::vector<std::pair<QByteArray, QByteArray>> headers;  // besides the standard ones
    bool close = false;  // close the connection after the answer
};

WebResponse AnswerRequest(const HttpRequest& request, const WebAccess& access,
                          const SnapshotBoard& board);

// A refusal with a short text body: for the limits the reader and the server enforce.
WebResponse Refusal(int status);

// "Not Found" for 404 and so on.
const char* StatusReason(int status);
