/*
 * Checks and shapes what a person gives for the broker and the topic. An address is split into
 * host and port, with brackets for IPv6. A prefix is checked for wildcards, edge slashes and
 * control characters, and names are made single topic levels. Errors come back as text for a
 * person, empty on success.
 */
#include "MqttSettings.h"

#include <charconv>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <unistd.h>
#endif

namespace {
// The digit check comes first because from_chars accepts a leading '-'. Too large a number fails
// either via result.ec ("99999999999") or the range test ("70000").
bool ParsePort(const std::string& text, int* port) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || value < 1 || value > 65535) return false;
    *port = value;
    return true;
}
}  // namespace

std::string ParseBrokerAddress(const std::string& text, bool tls, MqttSettings* settings) {
    std::string host = text;
    std::string port;
    // "[::1]:1884" gives host "::1" and port "1884"; "[::1]" alone keeps the default port; "[]"
    // leaves an empty host, which is rejected below.
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) return "an address in [ ] needs its closing ].";
        host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return "after [address] only :PORT may follow.";
            port = rest.substr(1);
            if (port.empty()) return "the port after ':' is missing.";
        }
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        if (text.find(':') != colon) return "write an IPv6 address in brackets: [address]:PORT.";
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) return "the port after ':' is missing.";
    }
    if (host.empty()) return "the broker's host name is missing.";
    // The default is set before parsing, so a missing port becomes 8883 with TLS and 1883 without.
    int number = tls ? kMqttTlsPort : kMqttPort;
    if (!port.empty() && !ParsePort(port, &number)) {
        return "the port \"" + port + "\" is not a number from 1 to 65535.";
    }
    // Host and port are written only after every check passed, so a failed parse leaves settings
    // as they were.
    settings->host = host;
    settings->port = number;
    return {};
}

std::string CheckTopicPrefix(const std::string& prefix) {
    if (prefix.empty()) return "the topic prefix is empty.";
    if (prefix.find_first_of("+#") != std::string::npos) {
        return "the topic prefix holds a wildcard ('+' or '#'), which no published topic may.";
    }
    if (prefix.front() == '/' || prefix.back() == '/') {
        return "the topic prefix must not begin or end with '/'.";
    }
    for (const char c : prefix) {
        // The unsigned cast keeps bytes 0x80 and up, as in UTF-8 names, from reading as negative
        // and counting as control characters.
        if (static_cast<unsigned char>(c) < 0x20)
            return "the topic prefix holds a control character.";
    }
    return {};
}

std::string TopicLevel(const std::string& name) {
    // An empty name becomes "_", so a prefix never gets an empty level such as "varkel//COM2".
    if (name.empty()) return "_";
    std::string level = name;
    for (char& c : level) {
        if (c == '+' || c == '#' || c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    return level;
}

std::string DefaultTopicPrefix(const std::string& hostName, const std::string& portName) {
    return "varkel/" + TopicLevel(hostName) + "/" + TopicLevel(portName);
}

std::string LocalHostName() {
    char name[256] = {};
    // One byte less than the buffer is passed, so the zeroed last byte still ends the string if
    // the name is cut short.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}
