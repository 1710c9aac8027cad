/*
 * Encodes bytes as base64 into a block that is kept and reused from one Put to the next while it
 * is large enough.
 */
#include "Common/Memory/Base64FormatBuffer.h"

#include "Common/System/Checks.h"
#include "Memory/Base64BlockEncoder.h"

namespace tavrin {
namespace memory {

void Base64FormatBuffer::Put(const uint8_t* data, size_t length) {
    TAVRIN_CHECK(data != nullptr || length == 0, "Cannot encode [" << length << "] bytes from a null pointer");
    TAVRIN_CHECK(length <= Base64BlockEncoder::kMaximumLength, "Cannot encode [" << length << "] bytes as base64");
    const size_t encodedLength = Base64BlockEncoder::GetEncodedLength(length);
    // One byte more than the text, for the NUL the encoder appends: 5 bytes give 8 characters and
    // need 9.
    if (storage_ == nullptr || storage_->GetLength() < encodedLength + 1) {
        // Dropped first, so this object does not hold the old and the new block together.
        storage_.reset();
        const size_t blockSize = encodedLength + 1;
        std::shared_ptr<uint8_t> block(new uint8_t[blockSize], std::default_delete<uint8_t[]>());
        storage_ = std::make_shared<DirectPointer>(block, 0, blockSize);
    }
    const size_t reported = Base64BlockEncoder::Encode(data, length, storage_->GetPointer());
    TAVRIN_DEBUG_ASSERT(reported == encodedLength,
                        "Calculated base64 string length [" << encodedLength << "] != actual [" << reported << "].");
    encodedLength_ = encodedLength;
}

// Fails before the first Put. A later Put overwrites or replaces the text behind this pointer.
const char* Base64FormatBuffer::GetData() const {
    TAVRIN_CHECK(storage_ != nullptr, "Buffer is not set");
    return reinterpret_cast<const char*>(storage_->GetPointer());
}

}  // namespace memory
}  // namespace tavrin
