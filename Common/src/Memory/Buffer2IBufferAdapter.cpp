/*
 * Lets code written against IBuffer read a Buffer2, whose bytes may be spread over several
 * fragments. Construction stores one Buffer2 and the const methods work on views of it: the typed
 * getters gather bytes into a small array, Visit walks the fragments in order, and slices become
 * new adapters through Create. A direct pointer is given only for a range inside one fragment, so
 * callers need another way to read the rest.
 */
#include "Common/Memory/Buffer2IBufferAdapter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/Memory/PooledBlockSize.h"

#include <algorithm>

namespace tavrin {
namespace memory {

// A copied buffer is trimmed to its total size, while the moving constructor below stores its
// argument as it is.
Buffer2IBufferAdapter::Buffer2IBufferAdapter(const Buffer2& buffer) : buffer_(CopyLimitedToTotalSize(buffer)) {}

Buffer2IBufferAdapter::Buffer2IBufferAdapter(Buffer2&& buffer) : buffer_(std::move(buffer)) {}

std::shared_ptr<const IBuffer> Buffer2IBufferAdapter::Create(Buffer2&& buffer) {
    return std::allocate_shared<Buffer2IBufferAdapter>(PooledSharedAllocator<Buffer2IBufferAdapter>(),
                                                       std::move(buffer));
}

// Rebuilds the buffer so that its fragment sizes add up to no more than GetTotalSize(). With a
// total of 10 and fragments of 8 and 6, it takes 8, then min(6, 2) = 2, and the loop ends. The new
// fragments reuse the data pointers, so no bytes are copied here.
Buffer2 Buffer2IBufferAdapter::CopyLimitedToTotalSize(const Buffer2& buffer) {
    Buffer2 copy;
    uint64_t taken = 0;
    for (size_t i = 0; i < Buffer2::kMaxNumberOfFragments && taken < buffer.GetTotalSize(); ++i) {
        const BufferFragment& fragment = buffer.GetFragment(i);
        // The first unused slot ends the walk, even if taken is still below the total.
        if (!fragment.IsInUse()) {
            break;
        }
        const uint64_t size = std::min(fragment.size, buffer.GetTotalSize() - taken);
        copy.InsertFragment(i, BufferFragment(fragment.data, fragment.capacity, size, fragment.offset));
        taken += size;
    }
    return copy;
}

void Buffer2IBufferAdapter::Print(std::ostream* stream) const {
    *stream << "Buffer2IBufferAdapter[buffer2=" << buffer_ << "]";
}

template <typename T>
T Buffer2IBufferAdapter::Read(size_t offset) const {
    // A value may straddle fragments, such as two bytes of an int32_t in one and two in the next,
    // so its bytes are gathered here before the byte order is converted.
    uint8_t bytes[NetworkByteOrder::kWidth<T>];
    Buffer2ViewAccessor::ReadBytes(Buffer2View<const uint8_t*>(buffer_), bytes, offset, sizeof(bytes));
    return NetworkByteOrder::Read<T>(bytes);
}

int8_t Buffer2IBufferAdapter::GetInt8(size_t offset) const {
    return Read<int8_t>(offset);
}
int16_t Buffer2IBufferAdapter::GetInt16(size_t offset) const {
    return Read<int16_t>(offset);
}
int32_t Buffer2IBufferAdapter::GetInt32(size_t offset) const {
    return Read<int32_t>(offset);
}
int64_t Buffer2IBufferAdapter::GetInt64(size_t offset) const {
    return Read<int64_t>(offset);
}
uint8_t Buffer2IBufferAdapter::GetUInt8(size_t offset) const {
    return Read<uint8_t>(offset);
}
uint16_t Buffer2IBufferAdapter::GetUInt16(size_t offset) const {
    return Read<uint16_t>(offset);
}
system::Uint24_t Buffer2IBufferAdapter::GetUInt24(size_t offset) const {
    return Read<system::Uint24_t>(offset);
}
uint32_t Buffer2IBufferAdapter::GetUInt32(size_t offset) const {
    return Read<uint32_t>(offset);
}
system::Uint48_t Buffer2IBufferAdapter::GetUInt48(size_t offset) const {
    return Read<system::Uint48_t>(offset);
}
uint64_t Buffer2IBufferAdapter::GetUInt64(size_t offset) const {
    return Read<uint64_t>(offset);
}

std::shared_ptr<const IBuffer> Buffer2IBufferAdapter::Slice(size_t offset) const {
    const size_t total = buffer_.GetTotalSize();
    // An offset past the end asks for length 0 instead of letting the subtraction wrap: with a
    // total of 10, offset 4 gives 6 and offset 12 gives 0.
    return Slice(offset, offset <= total ? total - offset : 0);
}

std::shared_ptr<const IBuffer> Buffer2IBufferAdapter::Slice(size_t offset, size_t length) const {
    return Create(Buffer2(Buffer2View<const uint8_t*>(buffer_, offset, length)));
}

void Buffer2IBufferAdapter::Visit(const Visitor& visitor) const {
    // The loop calls the visitor before it asks for a next fragment, so an empty buffer has to
    // leave here.
    if (buffer_.GetTotalSize() == 0) {
        return;
    }
    auto iterator = Buffer2View<const uint8_t*>(buffer_).GetFragmentIterator();
    for (;;) {
        const auto info = iterator.GetFragmentInfo();
        visitor(info.data, info.size);
        if (!iterator.HasNext()) {
            return;
        }
        iterator = iterator.GetNext();
    }
}

// Both arguments are ignored, since the result is built from the stored fragments and needs no new
// block.
Buffer2 Buffer2IBufferAdapter::AsBuffer2(const std::shared_ptr<const BufferFactory>& /*factory*/, bool /*flag*/) const {
    return CopyLimitedToTotalSize(buffer_);
}

std::shared_ptr<const DirectPointer> Buffer2IBufferAdapter::GetDirectPointer() const {
    return GetDirectPointer(Buffer2View<const uint8_t*>(buffer_));
}

std::shared_ptr<const DirectPointer> Buffer2IBufferAdapter::GetDirectPointer(size_t offset, size_t length) const {
    return GetDirectPointer(Buffer2View<const uint8_t*>(buffer_, offset, length));
}

std::shared_ptr<const DirectPointer> Buffer2IBufferAdapter::GetDirectPointer(const Buffer2View<const uint8_t*>& view) {
    // A view that names no fragment (no buffer, or an empty range at the end of four fragments)
    // gets an empty direct pointer; no fifth slot is read.
    if (view.GetBuffer() == nullptr || view.GetFragmentIndex() >= Buffer2::kMaxNumberOfFragments) {
        return std::make_shared<DirectPointer>();
    }
    const BufferFragment& fragment = view.GetBuffer()->GetFragment(view.GetFragmentIndex());
    if (!view.IsContiguous()) {
        return DirectPointer::kNullDirectPointer;
    }
    // The two offsets add up: a fragment that starts 16 bytes into its block and a view 4 bytes
    // into that fragment give 20.
    return std::make_shared<DirectPointer>(fragment.data, fragment.offset + view.GetOffsetInFragment(), view.GetSize());
}

std::vector<BufferSegment<const uint8_t*>> Buffer2IBufferAdapter::GetSegments() const {
    std::vector<BufferSegment<const uint8_t*>> segments;
    // The segments hold bare addresses and own nothing, so they must not be used once the blocks
    // behind them are released.
    Visit([&segments](const uint8_t* data, size_t length) { segments.push_back({length, data}); });
    return segments;
}

}  // namespace memory
}  // namespace tavrin
