#pragma once

#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferIterator.h"
#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

namespace tavrin {
namespace memory {

// Stateless operations on buffers and views that use only their own walks (Visit, the fragment
// walk, segment iterators): nothing is flattened to be searched, compared, copied or printed.
class BufferUtilities {
public:
    static constexpr size_t kNotFound = ~size_t{0};

    static std::shared_ptr<Buffer> CreateBufferWithData(const std::shared_ptr<const BufferFactory>& factory,
                                                        const std::shared_ptr<const IBuffer>& buffer);
    static std::shared_ptr<Buffer> CreateBufferWithData(const std::shared_ptr<const BufferFactory>& factory,
                                                        const std::string& text);

    // The buffer's own direct pointer when it has one, otherwise one to a new copy of the range.
    static std::shared_ptr<const DirectPointer> GetDirectPointerOrAllocateCopy(
        const std::shared_ptr<const IBuffer>& buffer, std::allocator<uint8_t> allocator, size_t offset, size_t length);
    static std::shared_ptr<const DirectPointer> GetDirectPointerOrAllocateCopy(
        const std::shared_ptr<const IBuffer>& buffer, size_t offset, size_t length);

    static void BufferToStream(std::ostream* stream, const std::shared_ptr<const IBuffer>& buffer);
    static std::string BufferToString(const std::shared_ptr<const IBuffer>& buffer);

    // Fails unless offset <= bufferSize and length <= bufferSize - offset (no sum is formed).
    static void AssertBufferOffset(size_t bufferSize, size_t offset, size_t length);

    // The destination must have room for length bytes after destinationOffset.
    static void CopyIBuffer(uint8_t* destination, size_t destinationOffset,
                            const std::shared_ptr<const IBuffer>& buffer, size_t offset, size_t length);

    // The first line (without LF and one trailing CR); the bytes after the LF go to *rest, which may
    // be the very pointer passed as buffer.
    static std::shared_ptr<const IBuffer> GetLine(const std::shared_ptr<const IBuffer>& buffer,
                                                  std::shared_ptr<const IBuffer>* rest);

    // Offset from the start of the buffer of the first byte equal to value at or after offset.
    static size_t Find(const std::shared_ptr<const IBuffer>& buffer, uint8_t value, size_t offset);

    // 0 when the first length bytes equal those at data, non-zero otherwise. The time taken does not
    // depend on where the bytes differ (authentication tags are compared with it).
    static int CompareIBuffer(const std::shared_ptr<const IBuffer>& buffer, const void* data, size_t length);

    static std::string BufferIteratorToString(const BufferIterator<const uint8_t*>& iterator);
    static void CopyBufferIterator(void* destination, const BufferIterator<const uint8_t*>& iterator, size_t offset,
                                   size_t length);

    // The length (1, 2, 3, 4, 6 or 8) bytes at offset as a big-endian number, stored at value in the
    // machine's order (Uint24_t and Uint48_t layouts for 3 and 6).
    static void GetUnsignedValue(const Buffer2View<const uint8_t*>& view, size_t offset, size_t length, void* value);

    static Buffer2 CreateBuffer2WithData(const std::shared_ptr<const BufferFactory>& factory, const void* data,
                                         size_t length);

    static void Buffer2ViewToStream(std::ostream* stream, const Buffer2View<const uint8_t*>& view);
    static std::string Buffer2ViewToString(const Buffer2View<const uint8_t*>& view);

    static void ZeroFillBuffer2View(const Buffer2View<uint8_t*>& view, size_t offset, size_t length);
    static void ZeroFillBuffer2View(const Buffer2View<uint8_t*>& view, size_t length);

    // 0 when equal, non-zero otherwise; constant time, as CompareIBuffer.
    static int CompareBuffer2View(const Buffer2View<const uint8_t*>& view, const void* data, size_t length);
    static int CompareBuffer2View(const Buffer2View<const uint8_t*>& first, const Buffer2View<const uint8_t*>& second,
                                  size_t length);

    // Calls visitor(data, size) for each piece of the view, in order (none for an empty view).
    template <typename T, typename Visitor>
    static void ForEachPiece(const Buffer2View<T>& view, Visitor&& visitor);
};

}  // namespace memory
}  // namespace tavrin

#include "Common/Memory/BufferUtilities-inl.h"
