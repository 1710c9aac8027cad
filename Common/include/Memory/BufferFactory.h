#pragma once

#include "Common/Memory/Buffer2.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace tavrin {
namespace memory {

class Buffer;
class IBuffer;

// Allocates buffer memory: every call allocates a fresh block, freed when its last buffer is gone
// (buffers of one capacity that circulate come from RecyclingBufferPool, which keeps their blocks).
// Blocks come zeroed, so that no size or growth ever shows what the heap held before; only the forms
// for overwrite leave the bytes below the size to the caller. Must be owned by a std::shared_ptr (the
// concatenating forms pass themselves on).
class BufferFactory : public std::enable_shared_from_this<BufferFactory> {
public:
    static constexpr size_t kMaximumBufferSize = size_t{1} << 31;

    // The next power of two up to 4096 bytes, whole multiples of 4096 above.
    uint32_t CalculateBufferCapacity(size_t size) const;

    // One fragment of size bytes over a new block of capacity bytes.
    Buffer2 CreateBuffer2(size_t size, size_t capacity) const;

    std::shared_ptr<Buffer> CreateBuffer(size_t size, size_t capacity) const;

    // As above, but the size bytes hold no defined value: the caller writes every one of them before
    // anything can read them (or drops the buffer). Bytes past the size are zeroed.
    Buffer2 CreateBuffer2ForOverwrite(size_t size, size_t capacity) const;
    std::shared_ptr<Buffer> CreateBufferForOverwrite(size_t size, size_t capacity) const;

    // A composite buffer that reads the buffers as one, without copying.
    std::shared_ptr<const IBuffer> CreateBuffer(const std::vector<std::shared_ptr<const IBuffer>>& buffers) const;
    std::shared_ptr<const IBuffer> CreateBuffer(std::vector<std::shared_ptr<const IBuffer>>&& buffers) const;
    // The same over a list of two, first then second, without allocating the list.
    std::shared_ptr<const IBuffer> CreateBuffer(std::shared_ptr<const IBuffer> first,
                                                std::shared_ptr<const IBuffer> second) const;

    // Concatenation: the inputs' fragments while four slots suffice, otherwise one flattened copy.
    template <typename... Rest>
    Buffer2 CreateBuffer2(const Buffer2& first, const Rest&... rest) const {
        return Buffer2::Composite(true, shared_from_this(), first, rest...);
    }

    template <typename... Rest>
    Buffer2 CreateBuffer2(Buffer2&& first, Rest&&... rest) const {
        return Buffer2::CompositeWithMove(true, shared_from_this(), std::move(first), std::forward<Rest>(rest)...);
    }

    template <typename It>
    Buffer2 CreateBuffer2(const std::move_iterator<It>& begin, const std::move_iterator<It>& end) const {
        return Buffer2::CompositeWithMove(true, shared_from_this(), begin, end);
    }

private:
    static Buffer2 MakeBuffer2(size_t size, size_t capacity, size_t overwritten);
    static std::shared_ptr<Buffer> MakeBuffer(size_t size, size_t capacity, size_t overwritten);

    // A block of capacity bytes (null for 0), sharing one allocation with its reference count, zeroed
    // from the first byte the caller does not overwrite.
    static std::shared_ptr<uint8_t> AllocateBlock(size_t size, size_t capacity, size_t overwritten);
};

}  // namespace memory
}  // namespace tavrin
