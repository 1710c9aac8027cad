/*
 * Converts between the forms in which tests hold binary data: hex text, plain text, files, byte
 * vectors and fragmented buffers. Bytes is the common form, which the other helpers produce or
 * start from. MakeBuffer2 and ToBytes are opposites, so a message can be cut into fragments,
 * passed through code and compared again as one vector. Malformed hex and unreadable files throw,
 * so a broken fixture does not pass for empty data.
 */
#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFragment.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

using Bytes = std::vector<uint8_t>;

// "00 1f a0" or "001fa0"; blanks and line breaks are ignored.
inline Bytes FromHex(const std::string& text) {
    Bytes bytes;
    // Holds the first digit of a pair until the second arrives; -1 means none is waiting.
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
            // Tabs and carriage returns end up here too, as only blanks and line feeds are
            // skipped.
            throw std::invalid_argument("not a hex digit in: " + text);
        }
        if (high < 0) {
            high = value;
        } else {
            // For "1f" this is 1 * 16 + 15 = 31. Blanks may also stand between the two digits.
            bytes.push_back(static_cast<uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    // A digit is left without its partner, as in "001".
    if (high >= 0) {
        throw std::invalid_argument("odd number of hex digits in: " + text);
    }
    return bytes;
}

inline Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline std::string ToHex(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        // High half first and in lower case, so expected strings must be lower case without
        // blanks.
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0xF];
    }
    return text;
}

inline std::string ToHex(const Bytes& bytes) {
    return ToHex(bytes.data(), bytes.size());
}

// The bytes of a buffer, across its fragments.
inline Bytes ToBytes(const memory::Buffer2& buffer) {
    Bytes bytes;
    // Visits every slot instead of stopping at the first unused one, so a gap between fragments
    // does no harm.
    for (size_t i = 0; i < memory::Buffer2::kMaxNumberOfFragments; ++i) {
        const auto& fragment = buffer.GetFragment(i);
        if (fragment.IsInUse()) {
            bytes.insert(bytes.end(), fragment.GetBytes(), fragment.GetBytes() + fragment.size);
        }
    }
    return bytes;
}

// The bytes in a Buffer2 of one fragment per piece, cut before each of the given offsets (at most three
// cuts, ascending). Each fragment sits inside a larger block, so reads past a fragment are caught.
inline memory::Buffer2 MakeBuffer2(const Bytes& bytes, const std::vector<size_t>& cuts = {}) {
    memory::Buffer2 buffer;
    if (bytes.empty()) {
        return buffer;
    }
    size_t start = 0;
    size_t index = 0;
    std::vector<size_t> ends(cuts);
    // The end of the data closes the last piece: 10 bytes with a cut at 4 give ends 4 and 10,
    // hence pieces of 4 and 6 bytes. A cut must not lie beyond the data or before the previous
    // cut, or the unsigned subtraction below wraps.
    ends.push_back(bytes.size());
    for (size_t end : ends) {
        const size_t size = end - start;
        constexpr size_t kSlack = 8;
        std::shared_ptr<uint8_t> block(new uint8_t[size + 2 * kSlack], std::default_delete<uint8_t[]>());
        // The filler makes a read outside the piece return 0xEE instead of the neighbouring
        // message byte.
        std::memset(block.get(), 0xEE, size + 2 * kSlack);
        if (size > 0) {
            std::memcpy(block.get() + kSlack, bytes.data() + start, size);
        }
        // For a piece of 4 bytes the block has 20, with the data starting at offset 8. Two equal
        // cuts give a fragment of size 0.
        buffer.InsertFragment(index++, memory::BufferFragment(block, size + 2 * kSlack, size, kSlack));
        start = end;
    }
    return buffer;
}

inline Bytes ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    // Stream buffer iterators take the bytes as they are, without skipping white space.
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
