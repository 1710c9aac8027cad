#pragma once

#include "Common/Memory/IBuffer.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include <boost/container/small_vector.hpp>

namespace tavrin {
namespace memory {

// Several buffers read as one byte sequence, without copying. Reads inside one joined buffer are
// handed to it; values that straddle buffers are assembled from the buffers they touch. The joined
// buffers must not change size while joined. Made by BufferFactory::CreateBuffer, owned by a
// std::shared_ptr.
class CompositeBuffer : public IBuffer, public std::enable_shared_from_this<CompositeBuffer> {
public:
    explicit CompositeBuffer(const std::vector<std::shared_ptr<const IBuffer>>& buffers);
    explicit CompositeBuffer(std::vector<std::shared_ptr<const IBuffer>>&& buffers);
    // Two buffers, held in the composite itself: no list is allocated.
    CompositeBuffer(std::shared_ptr<const IBuffer> first, std::shared_ptr<const IBuffer> second);
    CompositeBuffer(const CompositeBuffer&) = delete;
    CompositeBuffer& operator=(const CompositeBuffer&) = delete;

    void Print(std::ostream* stream) const override;

    size_t GetSize() const override { return size_; }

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
    void InitializeBufferLocationMap();

    // The buffer that holds composite index `index` and the index within it.
    void CalculateBufferNumberAndIndex(size_t index, size_t* bufferNumber, size_t* indexInBuffer) const;

    // Locating without the check, for callers that checked the index already.
    void Locate(size_t index, size_t* bufferNumber, size_t* indexInBuffer) const;

    // The buffer in which a slice at offset (at most the size) starts: the first whose end is not
    // below offset.
    void FindSliceStart(size_t offset, size_t* bufferNumber, size_t* innerOffset) const;

    // Size of a joined buffer as it was joined.
    size_t BufferSize(size_t bufferNumber) const;

    template <typename T, typename Getter>
    T GetValue(size_t index, Getter getter) const;

    // A value whose bytes lie in buffer n from index i on and in the buffers after it.
    template <typename T>
    T GetValueFromBuffers(size_t bufferNumber, size_t indexInBuffer) const;

    // Composite index of the byte after each joined buffer, in order (an empty buffer repeats its
    // predecessor's), taken at construction; a few buffers, the usual case, need no allocation.
    static constexpr size_t kInlineBufferEnds = 4;
    using BufferEnds = boost::container::small_vector<size_t, kInlineBufferEnds>;

    size_t BufferStart(size_t bufferNumber) const { return bufferNumber == 0 ? 0 : bufferEnds_[bufferNumber - 1]; }

    // The joined buffers, in the list or in the pair, whichever the composite was made with.
    class Buffers {
    public:
        Buffers() = default;
        Buffers(const std::shared_ptr<const IBuffer>* data, size_t count) : data_(data), count_(count) {}

        const std::shared_ptr<const IBuffer>* begin() const { return data_; }
        const std::shared_ptr<const IBuffer>* end() const { return data_ + count_; }
        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        const std::shared_ptr<const IBuffer>& operator[](size_t number) const { return data_[number]; }

    private:
        const std::shared_ptr<const IBuffer>* data_ = nullptr;
        size_t count_ = 0;
    };

    // What every read looks at first; set by the constructors over list_ or pair_.
    Buffers buffers_;
    size_t size_ = 0;
    BufferEnds bufferEnds_;
    const std::vector<std::shared_ptr<const IBuffer>> list_;
    const std::array<std::shared_ptr<const IBuffer>, 2> pair_;
};

}  // namespace memory
}  // namespace tavrin
