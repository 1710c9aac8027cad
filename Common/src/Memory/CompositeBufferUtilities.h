#pragma once

#include "Common/Memory/IBuffer.h"
#include "Common/Memory/NetworkByteOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tavrin {
namespace memory {

// Reads big-endian integers whose bytes may lie in more than one segment of a buffer.
class CompositeBufferUtilities {
public:
    // The value whose bytes start at offset, gathered through the buffer's Visit. Bytes that the
    // buffer does not have stay 0 in the low-order positions.
    template <typename T>
    static T GetValueAcrossBoundary(size_t offset, const std::shared_ptr<const IBuffer>& buffer) {
        ValueCollector<T> collector(offset);
        buffer->Visit([&collector](const uint8_t* data, size_t length) { collector.Add(data, length); });
        return collector.Get();
    }

    // Gathers the W bytes of a value from successive runs, skipping `offset` bytes first.
    template <typename T>
    class ValueCollector {
    public:
        static constexpr size_t kWidth = NetworkByteOrder::kWidth<T>;

        explicit ValueCollector(size_t toSkip) : toSkip_(toSkip) {}

        void Add(const uint8_t* data, size_t length) {
            const size_t skip = std::min(toSkip_, length);
            toSkip_ -= skip;
            const size_t count = std::min(kWidth - stored_, length - skip);
            if (count != 0) {
                std::memcpy(bytes_ + stored_, data + skip, count);
                stored_ += count;
            }
        }

        bool IsComplete() const { return stored_ == kWidth; }

        T Get() const { return NetworkByteOrder::Read<T>(bytes_); }

    private:
        uint8_t bytes_[kWidth] = {};
        size_t toSkip_;
        size_t stored_ = 0;
    };
};

}  // namespace memory
}  // namespace tavrin
