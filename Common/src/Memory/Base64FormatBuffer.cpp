#include "Memory/Base64FormatBuffer.h"

#include "System/Checks.h"

#include <openssl/evp.h>

#include <limits>

namespace tavrin {
namespace memory {
namespace {

// EVP_EncodeBlock takes an int length; inputs are encoded in chunks of whole three-byte groups,
// which gives the same text as one call.
constexpr size_t kChunkBytes = size_t{3} << 28;
constexpr size_t kMaximumLength = (std::numeric_limits<size_t>::max() / 4 - 1) * 3;

}  // namespace

void Base64FormatBuffer::Put(const uint8_t* data, size_t length) {
    TAVRIN_CHECK(data != nullptr || length == 0, "Cannot encode [" << length << "] bytes from a null pointer");
    TAVRIN_CHECK(length <= kMaximumLength, "Cannot encode [" << length << "] bytes as base64");
    const size_t encodedLength = 4 * ((length + 2) / 3);
    if (storage_ == nullptr || storage_->GetLength() < encodedLength + 1) {
        storage_.reset();
        const size_t blockSize = encodedLength + 1;
        std::shared_ptr<uint8_t> block(new uint8_t[blockSize], std::default_delete<uint8_t[]>());
        storage_ = std::make_shared<DirectPointer>(block, 0, blockSize);
    }
    uint8_t* text = storage_->GetPointer();
    size_t reported = 0;
    for (size_t done = 0; done < length; done += kChunkBytes) {
        const size_t chunk = std::min(kChunkBytes, length - done);
        reported += static_cast<size_t>(EVP_EncodeBlock(text + reported, data + done, static_cast<int>(chunk)));
    }
    text[reported] = 0;
    TAVRIN_DEBUG_ASSERT(reported == encodedLength,
                        "Calculated base64 string length [" << encodedLength << "] != actual [" << reported << "].");
    encodedLength_ = encodedLength;
}

const char* Base64FormatBuffer::GetData() const {
    TAVRIN_CHECK(storage_ != nullptr, "Buffer is not set");
    return reinterpret_cast<const char*>(storage_->GetPointer());
}

}  // namespace memory
}  // namespace tavrin
