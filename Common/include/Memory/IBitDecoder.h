#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace memory {

// Decides which bit of a byte array comes next (an H.264 decoder steps over emulation-prevention
// bytes this way, without copying the data).
class IBitDecoder {
public:
    virtual ~IBitDecoder() = default;

    // The next bit (0 or 1), advancing *bitPosition; -1 when no bit is left before bitLimit.
    virtual int ReadBitOrReturnNegative1(const uint8_t* data, size_t* bitPosition, size_t bitLimit) const = 0;
};

}  // namespace memory
}  // namespace tavrin
