// The request reader: what it takes as a request, what it refuses with which status, and
// that it never takes a byte of the next request.

#include <gtest/gtest.h>

#include <string>

#include "app/web/HttpRequest.h"

namespace {
// Everything one reader shows after a single Feed call: the result, the bytes it took, the parsed
// request and the refusal status.
struct Fed {
    HttpRequestReader::Result result;
    std::size_t used = 0;
    HttpRequest request;
    int refusal = 0;
};

// Feeds all the bytes to a fresh reader in one call, then copies out what the reader holds.
Fed FeedAll(const std::string& bytes, HttpLimits limits = {}) {
    HttpRequestReader reader(limits);
    Fed fed;
    fed.result = reader.Feed(bytes.data(), bytes.size(), &fed.used);
    fed.request = reader.Request();
    fed.refusal = reader.RefusalStatus();
    return fed;
}

// Builds count distinct header lines: 2 gives "X-H0: v\r\nX-H1: v\r\n".
std::string Headers(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "X-H" + std::to_string(i) + ": v\r\n";
    return text;
}
}  // namespace

TEST(HttpRequestReader, RefusesWhatBreaksTheLimitsOrTheGrammar) {
    // Default limits, the same ones FeedAll uses, so cases sized from them land on the edges. The
    // "at its limit" line has maxRequestLine - 1 bytes before its CR LF, and the "over" line has
    // maxRequestLine + 14.
    const HttpLimits limits;
    const struct {
        const char* what;
        std::string bytes;
        int status;  // 0: taken as a request
    } cases[] = {
        {"plain GET", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", 0},
        {"bare line feeds", "GET /api/status HTTP/1.0\n\n", 0},
        {"leading empty line", "\r\nGET / HTTP/1.1\r\n\r\n", 0},
        {"request line at its limit",
         "GET /" + std::string(limits.maxRequestLine - 15, 'a') + " HTTP/1.1\r\n\r\n", 0},
        {"request line over its limit",
         "GET /" + std::string(limits.maxRequestLine, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"request line without end", "GET /" + std::string(limits.maxRequestLine * 4, 'a'), 414},
        {"as many headers as allowed",
         "GET / HTTP/1.1\r\n" + Headers(static_cast<int>(limits.maxHeaders)) + "\r\n", 0},
        {"one header too many",
         "GET / HTTP/1.1\r\n" + Headers(static_cast<int>(limits.maxHeaders) + 1) + "\r\n", 431},
        {"head too large",
         "GET / HTTP/1.1\r\nX-Big: " + std::string(limits.maxHeadBytes, 'b') + "\r\n\r\n", 431},
        {"no version", "GET /\r\n\r\n", 400},
        {"HTTP/2 on the wire", "GET / HTTP/2.0\r\n\r\n", 400},
        {"two spaces", "GET  / HTTP/1.1\r\n\r\n", 400},
        {"control byte in the target", std::string("GET /a\x01 HTTP/1.1\r\n\r\n"), 400},
        {"header without colon", "GET / HTTP/1.1\r\nHost a\r\n\r\n", 400},
        {"method not a token", "G(T / HTTP/1.1\r\n\r\n", 400},
    };
    // SCOPED_TRACE puts the case's name on any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Fed fed = FeedAll(c.bytes);
        // Cases with status 0 must complete; all others must be refused with exactly their status.
        if (c.status == 0) {
            EXPECT_EQ(fed.result, HttpRequestReader::Result::Complete);
        } else {
            EXPECT_EQ(fed.result, HttpRequestReader::Result::Refused);
            EXPECT_EQ(fed.refusal, c.status);
        }
    }
}

TEST(HttpRequestReader, ReadsTheRequestAndStopsAtItsEnd) {
    const std::string first =
        "GET /api/chart.png?width=800&token=a%2Bb+c HTTP/1.1\r\nHost: x\r\n"
        "Content-Length: 0\r\nConnection: close\r\n\r\n";
    // A second request follows the first in the same bytes, so used must equal the first's size to
    // show the reader stops at its blank line.
    const Fed fed = FeedAll(first + "GET / HTTP/1.1\r\n\r\n");
    ASSERT_EQ(fed.result, HttpRequestReader::Result::Complete);
    EXPECT_EQ(fed.used, first.size());
    EXPECT_EQ(fed.request.method, "GET");
    EXPECT_EQ(fed.request.path, "/api/chart.png");
    EXPECT_EQ(fed.request.QueryValue("width"), "800");
    // "a%2Bb+c" decodes to "a+b c": %2B is a plus sign and a bare plus is a space.
    EXPECT_EQ(fed.request.QueryValue("token"), "a+b c");
    // A key that is absent from the query gives an empty string.
    EXPECT_EQ(fed.request.QueryValue("height"), "");
    EXPECT_EQ(fed.request.Header("host"), "x");
    // Connection: close turns keep-alive off even for HTTP/1.1.
    EXPECT_FALSE(fed.request.keepAlive);
    EXPECT_FALSE(fed.request.hasBody);
}

TEST(HttpRequestReader, PathsStayAsSentAndBodiesAndConnectionsAreRecognised) {
    const struct {
        std::string bytes;
        std::string path;
        bool keepAlive;
        bool hasBody;
    } cases[] = {
        {"GET /%2e%2e/etc/passwd HTTP/1.1\r\n\r\n", "/%2e%2e/etc/passwd", true, false},
        {"GET /../x?y=1 HTTP/1.1\r\n\r\n", "/../x", true, false},
        {"GET http://h/data.txt HTTP/1.1\r\n\r\n", "http://h/data.txt", true, false},
        {"GET / HTTP/1.0\r\n\r\n", "/", false, false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "/", true, false},
        {"POST / HTTP/1.1\r\nContent-Length: 12\r\n\r\n", "/", true, true},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "/", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Fed fed = FeedAll(c.bytes);
        ASSERT_EQ(fed.result, HttpRequestReader::Result::Complete);
        EXPECT_EQ(fed.request.path, c.path);
        EXPECT_EQ(fed.request.keepAlive, c.keepAlive);
        EXPECT_EQ(fed.request.hasBody, c.hasBody);
    }
}

TEST(HttpRequestReader, AHeadInPiecesIsTheSameRequest) {
    const std::string bytes = "GET /api/status?token=t HTTP/1.1\r\nHost: h\r\n\r\n";
    HttpRequestReader reader;
    // One byte per call: each byte must be taken whole, and only the last one completes the
    // request.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::size_t used = 0;
        const auto result = reader.Feed(&bytes[i], 1, &used);
        EXPECT_EQ(used, 1u);
        EXPECT_EQ(result, i + 1 == bytes.size() ? HttpRequestReader::Result::Complete
                                                : HttpRequestReader::Result::NeedMore);
    }
    EXPECT_EQ(reader.Request().QueryValue("token"), "t");
    // After Reset, Started reports false, as for a reader that has taken nothing.
    reader.Reset();
    EXPECT_FALSE(reader.Started());
}
