#pragma once
// Where the web page of a run is served: "[ADDR:]PORT" as the command line takes it. Plain
// C++; whether ADDR names an address of this machine is only known when serving starts.

#include <string>

struct ServeAddress {
    std::string host = "127.0.0.1";  // an IP address (IPv6 without brackets) or "localhost"
    int port = 0;                    // 0: a free port, chosen when serving starts
};

// "8080", "127.0.0.1:8080", "0.0.0.0:0", "[::1]:8080", "localhost:8080". False, with the
// reason for a person in *error, for an empty address, a port that is not 0 .. 65535, or an
// IPv6 address without its brackets.
bool ParseServeAddress(const std::string& text, ServeAddress* address, std::string* error);
