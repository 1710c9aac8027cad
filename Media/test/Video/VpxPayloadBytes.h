/*
 * Turns byte vectors into the project's buffers and back, so that tests can write payloads and
 * expected results as byte lists.
 */
#pragma once

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace test {

inline std::shared_ptr<const memory::IBuffer> BufferOf(const std::vector<uint8_t>& bytes) {
    // One factory serves all calls; it is made on the first.
    static const auto factory = std::make_shared<memory::BufferFactory>();
    auto buffer = factory->CreateBuffer(bytes.size(), factory->CalculateBufferCapacity(bytes.size()));
    for (size_t index = 0; index < bytes.size(); ++index) {
        buffer->SetBytesAsIntegralType<uint8_t>(index, bytes[index]);
    }
    return buffer;
}

// Reads byte by byte up to GetSize, so an empty buffer gives an empty vector.
inline std::vector<uint8_t> BytesOf(const std::shared_ptr<const memory::IBuffer>& buffer) {
    std::vector<uint8_t> bytes(buffer->GetSize());
    for (size_t index = 0; index < bytes.size(); ++index) {
        bytes[index] = buffer->GetUInt8(index);
    }
    return bytes;
}

}  // namespace test
}  // namespace video
}  // namespace media
}  // namespace tavrin
