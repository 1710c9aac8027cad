#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace memory {

// A Buffer2 presented as an IBuffer without copying bytes. Immutable; always used through
// std::shared_ptr<const IBuffer>.
class Buffer2IBufferAdapter : public IBuffer {
public:
    // Shares the buffer's blocks, limited to its total size.
    explicit Buffer2IBufferAdapter(const Buffer2& buffer);
    explicit Buffer2IBufferAdapter(Buffer2&& buffer);

    // An adapter taking the buffer over, with its reference counts in one block of the process's pool:
    // for adapters made per packet, which may be dropped on another thread.
    static std::shared_ptr<const IBuffer> Create(Buffer2&& buffer);

    void Print(std::ostream* stream) const override;

    size_t GetSize() const override { return buffer_.GetTotalSize(); }

    int8_t GetInt8(size_t offset) const override;
    int16_t GetInt16(size_t offset) const override;
    int32_t GetInt32(size_t offset) const override;
    int64_t GetInt64(size_t offset) const override;
    uint8_t GetUInt8(size_t offset) const override;
    uint16_t GetUInt16(size_t offset) const override;
    system::Uint24_t GetUInt24(size_t offset) const override;
    uint32_t GetUInt32(size_t offset) const override;
    system::Uint48_t GetUInt48(size_t offset) const override;
    uint64_t GetUInt64(size_t offset) const override;

    std::shared_ptr<const IBuffer> Slice(size_t offset) const override;
    std::shared_ptr<const IBuffer> Slice(size_t offset, size_t length) const override;
    void Visit(const Visitor& visitor) const override;
    Buffer2 AsBuffer2(const std::shared_ptr<const BufferFactory>& factory, bool flag) const override;
    std::shared_ptr<const DirectPointer> GetDirectPointer() const override;
    std::shared_ptr<const DirectPointer> GetDirectPointer(size_t offset, size_t length) const override;
    std::vector<BufferSegment<const uint8_t*>> GetSegments() const override;

    // A direct pointer when the view lies in its first fragment, kNullDirectPointer otherwise.
    static std::shared_ptr<const DirectPointer> GetDirectPointer(const Buffer2View<const uint8_t*>& view);

private:
    template <typename T>
    T Read(size_t offset) const;

    // A shallow copy of the buffer's fragments, cut to its total size.
    static Buffer2 CopyLimitedToTotalSize(const Buffer2& buffer);

    const Buffer2 buffer_;
};

}  // namespace memory
}  // namespace tavrin
