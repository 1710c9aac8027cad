#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace crypto {

// A symmetric cipher over fragmented buffers. Every call starts afresh from the key and counter block it
// is given; an instance serves one caller at a time.
class ICipher {
public:
    virtual ~ICipher() = default;

    // A new buffer of `length` bytes holding the decrypted input; `length` is the input's size.
    virtual memory::Buffer2 Decrypt(const memory::Buffer2View<const uint8_t*>& key,
                                    const memory::Buffer2View<const uint8_t*>& counterBlock, int length,
                                    const memory::Buffer2View<const uint8_t*>& input) = 0;
    // Encrypts the input into `output`, one contiguous run sized with GetWorkspaceLength; returns the
    // number of bytes written.
    virtual size_t Encrypt(const memory::Buffer2View<const uint8_t*>& key,
                           const memory::Buffer2View<const uint8_t*>& counterBlock, int length,
                           const memory::Buffer2View<const uint8_t*>& input,
                           const memory::Buffer2View<uint8_t*>& output) = 0;
    // The output room to provide for `length` input bytes: at least one cipher block.
    virtual size_t GetWorkspaceLength(int length) const = 0;
};

}  // namespace crypto
}  // namespace tavrin
