#pragma once

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace memory {

// Holds one Base64 text (RFC 4648, standard alphabet, padded, no line breaks) at a time and reuses
// its storage: a new block is allocated only when a longer text than any before needs room.
class Base64FormatBuffer {
public:
    // Encodes the bytes, replacing the previous text.
    void Put(const uint8_t* data, size_t length);

    // The NUL-terminated text of the last Put; valid until the next Put.
    const char* GetData() const;

    size_t GetLength() const { return encodedLength_; }

private:
    std::shared_ptr<DirectPointer> storage_;
    size_t encodedLength_ = 0;
};

}  // namespace memory
}  // namespace tavrin
