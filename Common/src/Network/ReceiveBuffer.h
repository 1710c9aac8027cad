#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"

#include <algorithm>
#include <cstring>

namespace tavrin {
namespace network {

// A one-fragment Buffer2 that a socket read fills: its bytes are left for the read to write, and what
// the read did not reach is zeroed before the buffer is cut to the bytes received and handed on, so no
// later growth of it shows what the heap held.
class ReceiveBuffer {
public:
    static memory::Buffer2 Create(const memory::BufferFactory& factory, size_t size) {
        return factory.CreateBuffer2ForOverwrite(size, factory.CalculateBufferCapacity(size));
    }

    // Clears what lies between the bytes received and the size, then cuts the size to the bytes received.
    static void Complete(memory::Buffer2* buffer, size_t received) {
        const memory::BufferFragment& fragment = buffer->GetFragment(0);
        const size_t size = buffer->GetTotalSize();
        received = std::min(received, size);
        if (fragment.IsInUse() && received < size) {
            std::memset(fragment.GetBytes() + received, 0, size - received);
        }
        buffer->SetSize(received);
    }
};

}  // namespace network
}  // namespace tavrin
