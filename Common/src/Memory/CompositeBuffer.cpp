/*
 * Joins several buffers into one addressable byte sequence without copying them. The constructors
 * point one view at whichever storage holds the buffers, then record the running end offset of
 * each; that table and the total size serve later lookups. A value read binary-searches the table,
 * goes straight to the joined buffer when the value lies inside it, and otherwise gathers the
 * bytes from consecutive buffers. Slices and direct pointers use the same test, falling back to a
 * slice over the composite or to the null direct pointer.
 */
#include "Memory/CompositeBuffer.h"

#include "Common/Logging/StreamableCollection.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/Checks.h"
#include "Memory/CompositeBufferUtilities.h"
#include "Memory/SlicedBuffer.h"

#include <algorithm>
#include <iterator>

namespace tavrin {
namespace memory {

CompositeBuffer::CompositeBuffer(const std::vector<std::shared_ptr<const IBuffer>>& buffers) : list_(buffers) {
    // The view points into the member rather than the argument, and is set here in the body
    // because list_ is declared after buffers_ and so is initialized later. It stays valid since
    // list_ is const and the composite cannot be copied.
    buffers_ = Buffers(list_.data(), list_.size());
    InitializeBufferLocationMap();
}

CompositeBuffer::CompositeBuffer(std::vector<std::shared_ptr<const IBuffer>>&& buffers) : list_(std::move(buffers)) {
    buffers_ = Buffers(list_.data(), list_.size());
    InitializeBufferLocationMap();
}

CompositeBuffer::CompositeBuffer(std::shared_ptr<const IBuffer> first, std::shared_ptr<const IBuffer> second)
    : pair_{{std::move(first), std::move(second)}} {
    buffers_ = Buffers(pair_.data(), pair_.size());
    InitializeBufferLocationMap();
}

// Turns the sizes into running ends: buffers of 3, 0 and 5 bytes give ends 3, 3, 8 and a size of
// 8. The binary searches depend on this ascending order.
void CompositeBuffer::InitializeBufferLocationMap() {
    bufferEnds_.reserve(buffers_.size());
    for (size_t number = 0; number < buffers_.size(); ++number) {
        TAVRIN_CHECK(buffers_[number] != nullptr, "Buffer [" << number << "] of a composite buffer is null");
        size_ += buffers_[number]->GetSize();
        bufferEnds_.push_back(size_);
    }
}

void CompositeBuffer::Print(std::ostream* stream) const {
    const auto printBuffer = [](std::ostream& out, const std::shared_ptr<const IBuffer>& buffer) {
        buffer->Print(&out);
    };
    *stream << "CompositeBuffer[buffers={" << logging::MakeStreamableCollection(buffers_, ", ", "", printBuffer)
            << "}]";
}

inline size_t CompositeBuffer::BufferSize(size_t bufferNumber) const {
    return bufferEnds_[bufferNumber] - BufferStart(bufferNumber);
}

void CompositeBuffer::CalculateBufferNumberAndIndex(size_t index, size_t* bufferNumber, size_t* indexInBuffer) const {
    TAVRIN_CHECK(index < size_, "The index [" << index
                                              << "] of a composite buffer cannot be greater than the buffer size ["
                                              << size_ << "]");
    Locate(index, bufferNumber, indexInBuffer);
}

// With ends 3, 3, 8, index 3 skips both 3s and lands in buffer 2 at 0. An index at or past the
// size would yield a number one past the last buffer, so callers must have ruled that out.
inline void CompositeBuffer::Locate(size_t index, size_t* bufferNumber, size_t* indexInBuffer) const {
    // The first buffer that ends after index: never an empty one, whose end is its predecessor's.
    const auto entry = std::upper_bound(bufferEnds_.begin(), bufferEnds_.end(), index);
    *bufferNumber = static_cast<size_t>(entry - bufferEnds_.begin());
    *indexInBuffer = index - BufferStart(*bufferNumber);
}

// Unlike Locate, this accepts an offset equal to the size. An offset on a boundary belongs to the
// end of the earlier buffer: with ends 3, 3, 8, offset 3 gives buffer 0 at 3.
void CompositeBuffer::FindSliceStart(size_t offset, size_t* bufferNumber, size_t* innerOffset) const {
    if (offset == 0) {
        *bufferNumber = 0;
        *innerOffset = 0;
        return;
    }
    // The first buffer whose end is at least offset.
    const auto entry = std::lower_bound(bufferEnds_.begin(), bufferEnds_.end(), offset);
    *bufferNumber = static_cast<size_t>(entry - bufferEnds_.begin());
    *innerOffset = offset - BufferStart(*bufferNumber);
}

// A 4-byte value at index 2 of buffers sized 3, 0 and 5 takes one byte from the first, none from
// the empty one and three from the last. The collector skips indexInBuffer bytes once, in the
// first buffer visited, and ignores bytes beyond the value's width.
template <typename T>
T CompositeBuffer::GetValueFromBuffers(size_t bufferNumber, size_t indexInBuffer) const {
    // Only the buffers that hold the value's bytes are visited, not the whole composite.
    CompositeBufferUtilities::ValueCollector<T> collector(indexInBuffer);
    const Visitor visitor = [&collector](const uint8_t* data, size_t length) { collector.Add(data, length); };
    for (size_t number = bufferNumber; number < buffers_.size() && !collector.IsComplete(); ++number) {
        buffers_[number]->Visit(visitor);
    }
    return collector.Get();
}

template <typename T, typename Getter>
T CompositeBuffer::GetValue(size_t index, Getter getter) const {
    constexpr size_t kWidth = NetworkByteOrder::kWidth<T>;
    // The width is compared first so that the subtraction cannot wrap on a composite smaller than
    // the value. The message subtracts as signed numbers, so 2 bytes and a width of 4 print as -2.
    TAVRIN_CHECK(size_ >= kWidth && index <= size_ - kWidth,
                 "The index of a composite buffer get ["
                     << index << "] cannot be greater than "
                     << "the buffer size minus the size of the " << NetworkByteOrder::TypeName<T>() << " ["
                     << static_cast<int64_t>(size_) - static_cast<int64_t>(kWidth) << "]");
    size_t bufferNumber = 0;
    size_t indexInBuffer = 0;
    // The range check above keeps index below the size, which is what locating checks.
    Locate(index, &bufferNumber, &indexInBuffer);
    const size_t bufferSize = BufferSize(bufferNumber);
    if (indexInBuffer <= bufferSize && kWidth <= bufferSize - indexInBuffer) {
        return ((*buffers_[bufferNumber]).*getter)(indexInBuffer);
    }
    return GetValueFromBuffers<T>(bufferNumber, indexInBuffer);
}

// The type argument sets the width that is range-checked and the getter does the read, so the two
// must name the same type in each of these methods.
int8_t CompositeBuffer::GetInt8(size_t index) const {
    return GetValue<int8_t>(index, &IBuffer::GetInt8);
}
int16_t CompositeBuffer::GetInt16(size_t index) const {
    return GetValue<int16_t>(index, &IBuffer::GetInt16);
}
int32_t CompositeBuffer::GetInt32(size_t index) const {
    return GetValue<int32_t>(index, &IBuffer::GetInt32);
}
int64_t CompositeBuffer::GetInt64(size_t index) const {
    return GetValue<int64_t>(index, &IBuffer::GetInt64);
}
uint8_t CompositeBuffer::GetUInt8(size_t index) const {
    return GetValue<uint8_t>(index, &IBuffer::GetUInt8);
}
uint16_t CompositeBuffer::GetUInt16(size_t index) const {
    return GetValue<uint16_t>(index, &IBuffer::GetUInt16);
}
system::Uint24_t CompositeBuffer::GetUInt24(size_t index) const {
    return GetValue<system::Uint24_t>(index, &IBuffer::GetUInt24);
}
uint32_t CompositeBuffer::GetUInt32(size_t index) const {
    return GetValue<uint32_t>(index, &IBuffer::GetUInt32);
}
system::Uint48_t CompositeBuffer::GetUInt48(size_t index) const {
    return GetValue<system::Uint48_t>(index, &IBuffer::GetUInt48);
}
uint64_t CompositeBuffer::GetUInt64(size_t index) const {
    return GetValue<uint64_t>(index, &IBuffer::GetUInt64);
}

std::shared_ptr<const IBuffer> CompositeBuffer::Slice(size_t offset) const {
    // An offset past the end gives the empty buffer if the debug assertion lets execution go on;
    // an offset equal to the size is valid and gives length 0.
    if (offset > size_) {
        TAVRIN_DEBUG_ASSERT(false, "The sliced offset ["
                                       << offset << "] of a sliced buffer cannot be greater than the buffer size ["
                                       << size_ << "]");
        return Buffer::kEmptyBuffer;
    }
    return Slice(offset, size_ - offset);
}

std::shared_ptr<const IBuffer> CompositeBuffer::Slice(size_t offset, size_t length) const {
    if (offset > size_) {
        TAVRIN_DEBUG_ASSERT(false, "The sliced offset ["
                                       << offset << "] of a sliced buffer cannot be greater than the buffer size ["
                                       << size_ << "]");
        return Buffer::kEmptyBuffer;
    }
    if (length > size_ - offset) {
        TAVRIN_DEBUG_ASSERT(false, "The sliced offset ["
                                       << offset << "] plus sliced length [" << length
                                       << "] of a sliced buffer cannot be greater than the buffer size [" << size_
                                       << "]");
        // An overlong slice is cut at the end: size 8, offset 6 and length 5 leave 2 bytes.
        length = size_ - offset;
    }
    // Without this test a composite of no buffers would index element 0 of an empty view.
    if (!buffers_.empty()) {
        size_t bufferNumber = 0;
        size_t innerOffset = 0;
        FindSliceStart(offset, &bufferNumber, &innerOffset);
        const std::shared_ptr<const IBuffer>& buffer = buffers_[bufferNumber];
        const size_t bufferSize = BufferSize(bufferNumber);
        if (innerOffset <= bufferSize && length <= bufferSize - innerOffset) {
            // A slice covering exactly one joined buffer is that buffer itself, so no wrapper is
            // created.
            if (innerOffset == 0 && length == bufferSize) {
                return buffer;
            }
            return SlicedBuffer::CreateSlicedBuffer(buffer, innerOffset, length);
        }
    }
    // Reached when the range spans buffers, when a non-empty range starts on an inner boundary, or
    // when there are no buffers. shared_from_this needs a std::shared_ptr to own this composite
    // already.
    return SlicedBuffer::CreateSlicedBuffer(shared_from_this(), offset, length);
}

void CompositeBuffer::Visit(const Visitor& visitor) const {
    for (const auto& buffer : buffers_) {
        buffer->Visit(visitor);
    }
}

Buffer2 CompositeBuffer::AsBuffer2(const std::shared_ptr<const BufferFactory>& factory, bool flag) const {
    std::vector<Buffer2> converted;
    converted.reserve(buffers_.size());
    for (const auto& buffer : buffers_) {
        converted.push_back(buffer->AsBuffer2(factory, flag));
    }
    if (flag) {
        return Buffer2::CompositeWithMove(false, factory->shared_from_this(),
                                          std::make_move_iterator(converted.begin()),
                                          std::make_move_iterator(converted.end()));
    }
    return factory->CreateBuffer2(std::make_move_iterator(converted.begin()), std::make_move_iterator(converted.end()));
}

std::shared_ptr<const DirectPointer> CompositeBuffer::GetDirectPointer() const {
    // The whole range reaches the end, so this returns the null direct pointer even when a single
    // buffer is joined.
    return GetDirectPointer(0, size_);
}

std::shared_ptr<const DirectPointer> CompositeBuffer::GetDirectPointer(size_t offset, size_t length) const {
    TAVRIN_CHECK(offset <= size_ && length <= size_ - offset,
                 "The offset [" << offset << "] plus length [" << length
                                << "] of a direct pointer cannot be greater than the buffer size [" << size_ << "]");
    if (length == size_ - offset) {
        // A range that reaches the end is never handed out in place; callers copy it instead.
        return DirectPointer::kNullDirectPointer;
    }
    size_t bufferNumber = 0;
    size_t indexInBuffer = 0;
    // The offset is below the size here: one equal to the size allows only length 0, which the
    // test above has already answered.
    CalculateBufferNumberAndIndex(offset, &bufferNumber, &indexInBuffer);
    const size_t bufferSize = BufferSize(bufferNumber);
    if (indexInBuffer <= bufferSize && length <= bufferSize - indexInBuffer) {
        return buffers_[bufferNumber]->GetDirectPointer(indexInBuffer, length);
    }
    return DirectPointer::kNullDirectPointer;
}

std::vector<BufferSegment<const uint8_t*>> CompositeBuffer::GetSegments() const {
    std::vector<BufferSegment<const uint8_t*>> segments;
    for (const auto& buffer : buffers_) {
        // Kept in a local so that begin and end come from the same vector; each call returns a new
        // one.
        const auto bufferSegments = buffer->GetSegments();
        segments.insert(segments.end(), bufferSegments.begin(), bufferSegments.end());
    }
    return segments;
}

}  // namespace memory
}  // namespace tavrin
