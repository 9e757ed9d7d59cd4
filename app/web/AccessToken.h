#pragma once
// The token a client shows on every request to a server bound to any address but loopback.
// Made fresh each time serving starts, kept only in memory (never written to disk, so an
// old token dies with the server) and shown to the user once: on standard error or in the
// window.

#include <string>

// 128 bits from the system's secure random source, as 32 lower-case hex digits.
std::string MakeAccessToken();

// Whether given is expected, in a time that does not depend on where they differ.
bool TokenMatches(const std::string& given, const std::string& expected);
