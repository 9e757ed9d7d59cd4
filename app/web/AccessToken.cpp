/*
 * Makes random access tokens and compares a presented token with the expected one.
 */
#include "AccessToken.h"

#include <QRandomGenerator>

#include <array>
#include <cstdint>

std::string MakeAccessToken() {
    std::array<std::uint32_t, 4> words{};
    // Qt's system generator reads the operating system's cryptographic source.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (std::uint32_t word : words) {
        // Each 32-bit word gives eight hex digits, from the most significant nibble down to shift
        // 0, so four words give 32 characters.
        for (int shift = 28; shift >= 0; shift -= 4) token += kHex[(word >> shift) & 0xfu];
    }
    return token;
}

bool TokenMatches(const std::string& given, const std::string& expected) {
    // An empty expected token matches nothing, and only a length mismatch returns early.
    if (expected.empty() || given.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}
