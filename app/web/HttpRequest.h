#pragma once
// One HTTP/1.x request head as a client sends it, read incrementally under fixed limits so
// that no client can make the server hold more than a few kilobytes for it. The server
// takes no request bodies: a request that announces one is refused. Plain C++.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct HttpLimits {
    std::size_t maxRequestLine = 2048;  // longer: 414
    std::size_t maxHeadBytes = 8192;    // request line and headers together; longer: 431
    std::size_t maxHeaders = 32;        // more: 431
};

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: path and query, never decoded as a whole
    std::string path;    // target up to '?', undecoded: routes compare it byte for byte
    std::string query;   // after '?', undecoded
    bool http10 = false;
    bool keepAlive = true;  // what the client asked for (HTTP/1.0: only with keep-alive)
    bool hasBody = false;   // Content-Length other than 0, or Transfer-Encoding
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

    // The first header of that name (lower case), or "".
    std::string Header(const std::string& name) const;
    // The value of the query parameter name, percent-decoded; "" when absent.
    std::string QueryValue(const std::string& name) const;
};

class HttpRequestReader {
public:
    enum class Result { NeedMore, Complete, Refused };

    explicit HttpRequestReader(HttpLimits limits = {}) : m_limits(limits) {}

    // Takes in up to size bytes; *used says how many were taken (none after the head's end,
    // so pipelined requests stay with the caller). Complete: Request() holds the request.
    // Refused: RefusalStatus() is the answer (400, 414 or 431) and the connection must close.
    Result Feed(const char* data, std::size_t size, std::size_t* used);
    const HttpRequest& Request() const { return m_request; }
    int RefusalStatus() const { return m_refusal; }
    // Whether any byte of a next request has arrived.
    bool Started() const { return !m_buffer.empty(); }
    // Ready for the next request on the same connection.
    void Reset();

private:
    Result Parse();
    Result Refuse(int status);

    HttpLimits m_limits;
    std::string m_buffer;
    HttpRequest m_request;
    int m_refusal = 0;
};

// "%2e" and "+" decoded; a malformed escape stays as it is.
std::string PercentDecode(const std::string& text);
