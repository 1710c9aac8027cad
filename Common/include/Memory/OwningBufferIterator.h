#pragma once

#include "Common/Memory/BufferIterator.h"
#include "Common/Memory/IBuffer.h"

#include <memory>

namespace tavrin {
namespace memory {

// A buffer iterator together with the buffer that keeps its segments' bytes alive.
struct OwningBufferIterator {
    explicit OwningBufferIterator(const std::shared_ptr<const IBuffer>& buffer)
        : buffer(buffer), iterator(buffer->GetSegments(), buffer->GetSize()) {}

    std::shared_ptr<const IBuffer> buffer;
    BufferIterator<const uint8_t*> iterator;
};

}  // namespace memory
}  // namespace tavrin
