#pragma once

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace memory {

// A contiguous range of another buffer shown as a buffer of its own, without copying. Slices of a
// slice refer to the same underlying buffer, so reads stay one step away from it.
class SlicedBuffer : public IBuffer, public std::enable_shared_from_this<SlicedBuffer> {
public:
    static std::shared_ptr<const IBuffer> CreateSlicedBuffer(const std::shared_ptr<const IBuffer>& buffer,
                                                             size_t offset, size_t length);

    // offset + length must lie inside the buffer.
    SlicedBuffer(const std::shared_ptr<const IBuffer>& buffer, size_t offset, size_t length);

    void Print(std::ostream* stream) const override;

    size_t GetSize() const override { return length_; }

    int8_t GetInt8(size_t index) const override;
    int16_t GetInt16(size_t index) const override;
    int32_t GetInt32(size_t index) const override;
    int64_t GetInt64(size_t index) const override;
    uint8_t GetUInt8(size_t index) const override;
    uint16_t GetUInt16(size_t index) const override;
    system::Uint24_t GetUInt24(size_t index) const override;
    uint32_t GetUInt32(size_t index) const override;
    system::Uint48_t GetUInt48(size_t index) const override;
    uint64_t GetUInt64(size_t index) const override;

    std::shared_ptr<const IBuffer> Slice(size_t offset) const override;
    std::shared_ptr<const IBuffer> Slice(size_t offset, size_t length) const override;
    void Visit(const Visitor& visitor) const override;
    Buffer2 AsBuffer2(const std::shared_ptr<const BufferFactory>& factory, bool flag) const override;
    std::shared_ptr<const DirectPointer> GetDirectPointer() const override;
    std::shared_ptr<const DirectPointer> GetDirectPointer(size_t offset, size_t length) const override;
    std::vector<BufferSegment<const uint8_t*>> GetSegments() const override;

private:
    // Checks that the value of width W at index lies inside the slice; returns the underlying index.
    template <typename T>
    size_t CheckedIndex(size_t index) const;

    const std::shared_ptr<const IBuffer> buffer_;
    const size_t offset_;
    const size_t length_;
};

}  // namespace memory
}  // namespace tavrin
