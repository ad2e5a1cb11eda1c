#pragma once

// Bytes as lower-case hexadecimal digits, two a byte, nothing between them:
// the form of a record the logs and the JSON carry whole.

#include <cstdint>
#include <span>
#include <string>

namespace tavex {

inline std::string HexDigits(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

} // namespace tavex
