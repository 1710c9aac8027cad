#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace memory {

// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks) through the TLS library's block
// encoder, which needs no context and no allocation.
class Base64BlockEncoder {
public:
    // Inputs longer than this are refused: their text length would not fit a size_t.
    static constexpr size_t kMaximumLength = (SIZE_MAX / 4 - 1) * 3;

    // Four characters for every started group of three bytes.
    static constexpr size_t GetEncodedLength(size_t length) { return 4 * ((length + 2) / 3); }

    // Writes the text of the length bytes at data to text, followed by a NUL, so text needs room for
    // GetEncodedLength(length) + 1 characters. Returns the number of characters the library reported.
    static size_t Encode(const uint8_t* data, size_t length, uint8_t* text);
};

}  // namespace memory
}  // namespace tavrin
