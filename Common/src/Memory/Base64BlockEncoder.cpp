#include "Memory/Base64BlockEncoder.h"

#include <openssl/evp.h>

#include <algorithm>

namespace tavrin {
namespace memory {
namespace {

// The library takes an int length; chunks of whole three-byte groups give the same text as one call.
constexpr size_t kChunkBytes = size_t{3} << 28;

}  // namespace

size_t Base64BlockEncoder::Encode(const uint8_t* data, size_t length, uint8_t* text) {
    size_t reported = 0;
    for (size_t done = 0; done < length; done += kChunkBytes) {
        const size_t chunk = std::min(kChunkBytes, length - done);
        reported += static_cast<size_t>(EVP_EncodeBlock(text + reported, data + done, static_cast<int>(chunk)));
    }
    text[reported] = 0;
    return reported;
}

}  // namespace memory
}  // namespace tavrin
