#pragma once
// The minor-axis offset of step i of a one-pixel line, straight from its definition
// floor((2 i a + n) / (2 n)), computed apart from the rasterizer's own arithmetic: with
// i * a = q n + r it is q + (2 r >= n ? 1 : 0). For lines between int coordinates
// (0 <= i < n, 0 <= a <= n < 2^32) i * a and 2 r stay below 2^64, so plain unsigned 64-bit
// arithmetic is exact.

#include <cstdint>

inline std::int64_t MinorOffsetByDefinition(std::int64_t i, std::int64_t a, std::int64_t n) {
    const std::uint64_t product = static_cast<std::uint64_t>(i) * static_cast<std::uint64_t>(a);
    const std::uint64_t un = static_cast<std::uint64_t>(n);
    const std::uint64_t q = product / un;
    const std::uint64_t r = product % un;
    return static_cast<std::int64_t>(q + (2 * r >= un ? 1u : 0u));
}
