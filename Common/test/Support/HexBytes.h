/*
 * Converts between bytes and their hexadecimal or plain text, so that tests can write and compare
 * binary data as strings.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace crypto {
namespace test {

// "00 1f a0" or "001fa0" to bytes; spaces are ignored.
inline std::vector<uint8_t> FromHex(const std::string& text) {
    std::vector<uint8_t> bytes;
    // The high digit waiting for its partner, or -1 between bytes. For "1f" it becomes 1, then f
    // gives 1 * 16 + 15 = 31. Spaces and newlines do not reset it, so "1 f" is the same byte.
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\n') {
            continue;
        }
        int value = 0;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        } else {
            throw std::invalid_argument("not a hex digit: " + text);
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    if (high >= 0) {
        throw std::invalid_argument("odd number of hex digits: " + text);
    }
    return bytes;
}

template <typename Bytes>
std::string ToHex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (auto byte : bytes) {
        // The cast turns a signed char such as -96 into 160, so that the shift yields digit 10 and
        // not a negative index.
        const auto value = static_cast<uint8_t>(byte);
        text += kDigits[value >> 4];
        text += kDigits[value & 0xf];
    }
    return text;
}

inline std::vector<uint8_t> FromText(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace test
}  // namespace crypto
}  // namespace tavrin
