/*
 * Turns readable hex text into bytes, bytes into a Buffer2 of one or more fragments, and printable
 * objects into strings, which lets tests write input and expected output as plain text.
 */
#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace test {

// Bytes from "16 FE FD ..." (blanks ignored).
inline std::vector<uint8_t> FromHex(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (const char character : text) {
        if (character != ' ' && character != '\n') {
            digits += character;
        }
    }
    // Digits are taken in pairs, so an odd last digit is dropped. A pair that doesn't start with a
    // hex digit makes stoul throw.
    for (size_t index = 0; index + 1 < digits.size(); index += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(index, 2), nullptr, 16)));
    }
    return bytes;
}

// A buffer over the bytes, in one fragment or split at the given offsets into several.
inline memory::Buffer2 Buffer(const std::vector<uint8_t>& bytes, const std::vector<size_t>& splits = {}) {
    const memory::BufferFactory factory;
    memory::Buffer2 result;
    size_t start = 0;
    size_t slot = 0;
    std::vector<size_t> ends = splits;
    // The total size is the last end, so no splits means one piece; splits {10, 40} over 48 bytes
    // give 10, 30 and 8. Offsets must rise and stay within the size, because end - start is
    // unsigned.
    ends.push_back(bytes.size());
    for (const size_t end : ends) {
        memory::Buffer2 piece = factory.CreateBuffer2(end - start, factory.CalculateBufferCapacity(end - start));
        if (end > start) {
            std::memcpy(piece.GetFragment(0).GetBytes(), bytes.data() + start, end - start);
        }
        memory::BufferFragment fragment = piece.GetFragment(0);
        // Empty pieces are skipped without using up a slot, so slots stay consecutive and empty
        // input gives a buffer with no fragments.
        if (end > start) {
            result.InsertFragment(slot++, std::move(fragment));
        }
        start = end;
    }
    return result;
}

template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    value.Print(&stream);
    return stream.str();
}

}  // namespace test
}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
