#pragma once

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace video {

// A shared, never changed one-byte payload descriptor.
class OneByteDescriptor {
public:
    static std::shared_ptr<const memory::IBuffer> Create(uint8_t value) {
        static const auto factory = std::make_shared<memory::BufferFactory>();
        auto buffer = factory->CreateBuffer(1, factory->CalculateBufferCapacity(1));
        buffer->SetBytesAsIntegralType<uint8_t>(0, value);
        return buffer;
    }
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
