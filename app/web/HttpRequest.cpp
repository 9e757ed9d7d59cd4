/*
 * Reads HTTP/1.x request heads incrementally. Feed appends bytes one at a time and enforces the
 * line and head limits as they arrive. At the blank line ending the head it calls Parse, which
 * splits the lines, checks the request line and headers, and fills an HttpRequest. A refusal
 * sticks: Feed keeps answering Refused until Reset clears the buffer, the request and the refusal
 * for the next request on the connection. The helpers lower-case header names, trim values and
 * percent-decode query parts.
 */
#include "HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace {
std::string Lower(std::string text) {
    // The cast through unsigned char is needed because std::tolower on a negative char, such as a
    // byte above 0x7f, is undefined.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only spaces and tabs are stripped, so "  a b \t" gives "a b", and a value made only of blanks
// becomes empty.
std::string Trim(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Returns 0 to 15 for a hex digit in either case, so 'B' gives 11, or -1 for any other byte so
// that the escape is left undecoded.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Used for the method and for every header name: it must be non-empty and hold only letters,
// digits and the listed punctuation.
bool IsToken(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos;
    });
}

// The lines of a head, each without its line end (CRLF or a bare LF).
std::vector<std::string> SplitLines(const std::string& head) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A last line without a line end is still kept, and an empty head yields no lines.
    while (start < head.size()) {
        std::size_t end = head.find('\n', start);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(start, end - start);
        // At most one trailing carriage return is dropped, so CRLF and bare LF ends give the same
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
}  // namespace

std::string PercentDecode(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '+' becomes a space, as in form-encoded queries. A '%' is decoded only when two hex
        // digits follow it, so "%4" and "%zz" pass through unchanged.
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // The value is the high digit times 16 plus the low digit: "%2e" gives 2*16+14 = 46, a
            // '.'. Then i skips the two digits.
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// A linear search on names lower-cased by Parse, so name must be lower case too. With duplicate
// headers the first one wins.
std::string HttpRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) return value;
    }
    return {};
}

std::string HttpRequest::QueryValue(const std::string& name) const {
    std::size_t start = 0;
    // The <= lets an empty query or a trailing '&' still yield one empty pair. Names are compared
    // after decoding, so "a%62=1" answers "ab". A pair without '=' matches with an empty value.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (PercentDecode(pair.substr(0, eq)) == name)
            return eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return {};
}

void HttpRequestReader::Reset() {
    m_buffer.clear();
    m_request = HttpRequest();
    m_refusal = 0;
}

HttpRequestReader::Result HttpRequestReader::Refuse(int status) {
    m_refusal = status;
    return Result::Refused;
}

HttpRequestReader::Result HttpRequestReader::Feed(const char* data, std::size_t size,
                                                  std::size_t* used) {
    *used = 0;
    // After a refusal no byte is taken, and the caller must close.
    if (m_refusal) return Result::Refused;
    // Byte by byte up to the blank line: what follows belongs to the next request.
    for (std::size_t i = 0; i < size; ++i) {
        m_buffer += data[i];
        ++*used;
        const std::size_t n = m_buffer.size();
        // Empty lines before a request line are allowed and ignored.
        if (m_buffer == "\r\n" || m_buffer == "\n") {
            m_buffer.clear();
            continue;
        }
        // Until any line end arrives, the buffer is the request line alone and is held to
        // maxRequestLine.
        const bool lineDone = m_buffer.find('\n') != std::string::npos;
        if (!lineDone && n > m_limits.maxRequestLine) return Refuse(414);
        // Past maxHeadBytes the status is 431 if the request line has ended, meaning the headers
        // are too big, and 414 otherwise.
        if (n > m_limits.maxHeadBytes) return Refuse(lineDone ? 431 : 414);
        // The head ends on an empty line, which is either two LFs in a row or CRLF CRLF.
        const bool headDone = (n >= 2 && m_buffer.compare(n - 2, 2, "\n\n") == 0) ||
                              (n >= 4 && m_buffer.compare(n - 4, 4, "\r\n\r\n") == 0);
        if (headDone) return Parse();
    }
    return Result::NeedMore;
}

HttpRequestReader::Result HttpRequestReader::Parse() {
    std::vector<std::string> lines = SplitLines(m_buffer);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) return Refuse(400);
    if (lines[0].size() > m_limits.maxRequestLine) return Refuse(414);

    // METHOD SP TARGET SP HTTP/1.x, single spaces, nothing else.
    const std::string& requestLine = lines[0];
    const std::size_t first = requestLine.find(' ');
    const std::size_t second =
        first == std::string::npos ? std::string::npos : requestLine.find(' ', first + 1);
    // Exactly two spaces are allowed: "GET / HTTP/1.1" passes, while "GET  / HTTP/1.1" finds a
    // third space and gets 400.
    if (second == std::string::npos || requestLine.find(' ', second + 1) != std::string::npos)
        return Refuse(400);
    HttpRequest request;
    request.method = requestLine.substr(0, first);
    request.target = requestLine.substr(first + 1, second - first - 1);
    const std::string version = requestLine.substr(second + 1);
    if (!IsToken(request.method) || request.target.empty()) return Refuse(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refuse(400);
    // Spaces, control bytes and DEL in the target are refused.
    for (const char c : request.target) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return Refuse(400);
    }
    request.http10 = version == "HTTP/1.0";

    // The header count excludes the request line, so with the default limit a 33rd header gives
    // 431.
    if (lines.size() - 1 > m_limits.maxHeaders) return Refuse(431);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(':');
        // Each header line needs a colon with a token before it, so a space before the colon or a
        // line starting with a blank is refused.
        if (colon == std::string::npos || !IsToken(lines[i].substr(0, colon))) return Refuse(400);
        request.headers.emplace_back(Lower(lines[i].substr(0, colon)),
                                     Trim(lines[i].substr(colon + 1)));
    }

    const std::size_t question = request.target.find('?');
    // With no '?', substr(0, npos) takes the whole target and query stays empty.
    request.path = request.target.substr(0, question);
    if (question != std::string::npos) request.query = request.target.substr(question + 1);

    const std::string connection = Lower(request.Header("connection"));
    // Both cases are substring tests on the lower-cased value. HTTP/1.0 keeps the connection only
    // when keep-alive is asked for, and HTTP/1.1 keeps it unless close appears.
    request.keepAlive = request.http10 ? connection.find("keep-alive") != std::string::npos
                                       : connection.find("close") == std::string::npos;
    const std::string length = Trim(request.Header("content-length"));
    // A Content-Length made only of zeros, such as "0" or "00", means no body. Any other value,
    // even a malformed one, or any Transfer-Encoding counts as a body.
    request.hasBody = !request.Header("transfer-encoding").empty() ||
                      (!length.empty() && length.find_first_not_of('0') != std::string::npos);
    m_request = std::move(request);
    return Result::Complete;
}
