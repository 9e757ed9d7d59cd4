/*
 * Answers one parsed HTTP request from the latest published snapshot. AnswerRequest checks the
 * token first, then the Host name for a loopback server, then the method and body, and only then
 * routes the path. Every route after the page reads one snapshot taken from the board, so the
 * parts of one answer agree. Errors come back as short text bodies, and Refusal marks those after
 * which the connection is closed.
 */
#include "WebRoutes.h"

#include <algorithm>
#include <charconv>

#include "AccessToken.h"
#include "HttpRequest.h"
#include "SnapshotBoard.h"
#include "WebCharts.h"
#include "WebJson.h"
#include "WebPage.h"
#include "WebSnapshot.h"
#include "measure/RunRecord.h"

namespace {
WebResponse Text(int status, const char* text) {
    WebResponse response;
    response.status = status;
    response.body = QByteArray(text) + "\n";
    return response;
}

WebResponse Json(const std::string& text) {
    WebResponse response;
    response.contentType = "application/json";
    response.body = QByteArray::fromStdString(text);
    return response;
}

// The token from the query or an Authorization: Bearer header.
std::string GivenToken(const HttpRequest& request) {
    const std::string authorization = request.Header("authorization");
    const std::string bearer = "Bearer ";
    // The scheme is matched without regard to case. A header of just "Bearer " with nothing after
    // it falls through to the query token.
    if (authorization.size() > bearer.size() &&
        std::equal(bearer.begin(), bearer.end(), authorization.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
        return authorization.substr(bearer.size());
    }
    return request.QueryValue("token");
}

// A loopback server answers only to names of this machine: a page elsewhere that makes a
// browser resolve its own name to 127.0.0.1 gets nothing.
bool IsLocalHostName(std::string host) {
    if (host.empty()) return true;  // HTTP/1.0 sends none
    // A bracketed IPv6 literal keeps its brackets and drops any port after them. Otherwise the
    // text after the last colon is taken as the port, so "localhost:8080" becomes "localhost".
    if (host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host == "localhost" || host == "[::1]") return true;
    // 127.x.y.z written as an address, not a name that merely begins like one.
    return host.rfind("127.", 0) == 0 &&
           host.find_first_not_of("0123456789.") == std::string::npos &&
           std::count(host.begin(), host.end(), '.') == 3;
}

WebResponse FileResponse(const std::string& path, const QByteArray& contentType) {
    auto file = std::make_shared<QFile>(QString::fromStdString(path));
    // The empty check comes first, so no file is opened for a run without a data file.
    if (path.empty() || !file->open(QIODevice::ReadOnly)) {
        return Text(404, "This run has no such file (yet).");
    }
    WebResponse response;
    response.contentType = contentType;
    response.file = file;
    // What is there now: lines the run appends meanwhile are for the next request.
    response.fileLength = file->size();
    return response;
}

std::int64_t FromValue(const std::string& text) {
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Any parse failure, overflow included, gives 0, the first chunk. A leading number is kept, so
    // "12x" reads as 12, and a negative value is clamped later by SamplesJson.
    return result.ec == std::errc() ? value : 0;
}
}  // namespace

const char* StatusReason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

WebResponse Refusal(int status) {
    WebResponse response = Text(status, StatusReason(status));
    response.close = true;
    return response;
}

WebResponse AnswerRequest(const HttpRequest& request, const WebAccess& access,
                          const SnapshotBoard& board) {
    // The token is checked before anything else, so without it the Host check and the 404s reveal
    // nothing. An empty token in access turns the check off.
    if (!access.token.empty() && !TokenMatches(GivenToken(request), access.token)) {
        WebResponse response = Text(401, "A token is needed: open the URL the program printed.");
        response.headers.emplace_back("WWW-Authenticate", "Bearer");
        return response;
    }
    if (access.loopback && !IsLocalHostName(request.Header("host")))
        return Text(403, "Open this page through localhost.");
    if (request.method != "GET" && request.method != "HEAD") {
        WebResponse response = Text(405, "Only GET and HEAD: this page changes nothing.");
        response.headers.emplace_back("Allow", "GET, HEAD");
        response.close = true;  // a body may follow that is not read
        return response;
    }
    // A GET or HEAD that carries a body is refused and the connection closed, as with the 405
    // above.
    if (request.hasBody) return Refusal(400);

    const std::string& path = request.path;
    if (path == "/" || path == "/index.html") {
        WebResponse response;
        response.contentType = "text/html; charset=utf-8";
        response.body = WebPageHtml();
        return response;
    }
    if (path != "/api/status" && path != "/api/chart.png" && path != "/api/samples" &&
        path != "/data.txt" && path != "/record.json") {
        return Text(404, "Not found.");
    }
    // Taken once. Latest never returns null, so the dereferences below need no check, and a
    // snapshot published meanwhile is seen by the next request.
    const std::shared_ptr<const WebSnapshot> snapshot = board.Latest();
    if (path == "/api/status") return Json(StatusJson(*snapshot));
    if (path == "/api/samples")
        return Json(SamplesJson(*snapshot, FromValue(request.QueryValue("from"))));
    if (path == "/api/chart.png") {
        // Sizes are bounded and rounded before drawing, and a clock axis is dropped for a run
        // without a known start. The headers below therefore report the picture actually drawn.
        const ChartRequest chart = DrawableRequest(
            *snapshot, ChartRequestFrom(request.QueryValue("width"), request.QueryValue("height"),
                                        request.QueryValue("log"), request.QueryValue("clock")));
        WebResponse response;
        response.contentType = "image/png";
        response.body = ChartPng(*snapshot, chart);
        // An empty body means the image could not be made.
        if (response.body.isEmpty()) return Text(503, "The picture could not be drawn.");
        response.headers.emplace_back("X-Chart-Size", QByteArray::number(chart.width) + "x" +
                                                          QByteArray::number(chart.height));
        // Tells a client whether the clock it asked for could be drawn.
        response.headers.emplace_back("X-Chart-Time-Axis", chart.clockTime ? "clock" : "elapsed");
        return response;
    }
    if (path == "/data.txt") return FileResponse(snapshot->dataFile, "text/plain; charset=utf-8");
    // Checked here so an empty data file name never becomes a record path; the answer matches the
    // one /data.txt gives.
    if (snapshot->dataFile.empty()) return Text(404, "This run has no such file (yet).");
    return FileResponse(RunRecordPath(snapshot->dataFile), "application/json");
}
