/*
 * Splits "[ADDR:]PORT" text into a host and a port: a leading bracket means IPv6, otherwise the
 * last colon divides host from port, and text without any colon is all port, so the host keeps its
 * default. *address is written only when the whole text parses; on failure *error holds the
 * reason.
 */
#include "ServeAddress.h"

#include <charconv>

namespace {
// Digits only and at most five of them, so from_chars cannot overflow an int; "99999" passes this
// test and is refused by the range check below.
bool ParsePort(const std::string& text, int* port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > 65535) return false;
    *port = value;
    return true;
}
}  // namespace

bool ParseServeAddress(const std::string& text, ServeAddress* address, std::string* error) {
    ServeAddress parsed;
    std::string portText = text;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("]:");
        // close == 1 is empty brackets, as in "[]:80".
        if (close == std::string::npos || close == 1) {
            *error = "write an IPv6 address in brackets with its port, like [::1]:8080";
            return false;
        }
        parsed.host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        parsed.host = text.substr(0, colon);
        portText = text.substr(colon + 1);
        if (parsed.host.find(':') != std::string::npos) {
            *error = "write an IPv6 address in brackets with its port, like [::1]:8080";
            return false;
        }
        if (parsed.host.empty()) {
            *error = "the address before the colon is empty; give ADDR:PORT or PORT alone";
            return false;
        }
    }
    if (!ParsePort(portText, &parsed.port)) {
        *error = "the port must be a number from 0 to 65535 (0 takes a free one)";
        return false;
    }
    *address = parsed;
    return true;
}
