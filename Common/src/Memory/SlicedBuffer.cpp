#include "Memory/SlicedBuffer.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/Checks.h"
#include "Memory/BufferByteUtilities.h"

#include <algorithm>

namespace tavrin {
namespace memory {

std::shared_ptr<const IBuffer> SlicedBuffer::CreateSlicedBuffer(const std::shared_ptr<const IBuffer>& buffer,
                                                                size_t offset, size_t length) {
    return std::make_shared<SlicedBuffer>(buffer, offset, length);
}

SlicedBuffer::SlicedBuffer(const std::shared_ptr<const IBuffer>& buffer, size_t offset, size_t length)
    : buffer_(buffer), offset_(offset), length_(length) {
    const size_t size = buffer_->GetSize();
    TAVRIN_CHECK(offset <= size && length <= size - offset,
                 "The sliced buffer offset [" << offset << "] plus length [" << length
                                              << "] cannot be greater than the buffer size [" << size << "]");
}

void SlicedBuffer::Print(std::ostream* stream) const {
    *stream << "SlicedBuffer[buffer=";
    buffer_->Print(stream);
    *stream << ", offset=" << offset_ << ", length=" << length_ << "]";
}

template <typename T>
size_t SlicedBuffer::CheckedIndex(size_t index) const {
    constexpr size_t kWidth = NetworkByteOrder::kWidth<T>;
    TAVRIN_CHECK(length_ >= kWidth && index <= length_ - kWidth,
                 "The index of a sliced buffer get ["
                     << index << "] cannot be greater "
                     << "than the buffer size minus the size of the " << NetworkByteOrder::TypeName<T>() << "["
                     << static_cast<int64_t>(length_) - static_cast<int64_t>(kWidth) << "]");
    return offset_ + index;
}

int8_t SlicedBuffer::GetInt8(size_t index) const {
    return buffer_->GetInt8(CheckedIndex<int8_t>(index));
}
int16_t SlicedBuffer::GetInt16(size_t index) const {
    return buffer_->GetInt16(CheckedIndex<int16_t>(index));
}
int32_t SlicedBuffer::GetInt32(size_t index) const {
    return buffer_->GetInt32(CheckedIndex<int32_t>(index));
}
int64_t SlicedBuffer::GetInt64(size_t index) const {
    return buffer_->GetInt64(CheckedIndex<int64_t>(index));
}
uint8_t SlicedBuffer::GetUInt8(size_t index) const {
    return buffer_->GetUInt8(CheckedIndex<uint8_t>(index));
}
uint16_t SlicedBuffer::GetUInt16(size_t index) const {
    return buffer_->GetUInt16(CheckedIndex<uint16_t>(index));
}
system::Uint24_t SlicedBuffer::GetUInt24(size_t index) const {
    return buffer_->GetUInt24(CheckedIndex<system::Uint24_t>(index));
}
uint32_t SlicedBuffer::GetUInt32(size_t index) const {
    return buffer_->GetUInt32(CheckedIndex<uint32_t>(index));
}
system::Uint48_t SlicedBuffer::GetUInt48(size_t index) const {
    return buffer_->GetUInt48(CheckedIndex<system::Uint48_t>(index));
}
uint64_t SlicedBuffer::GetUInt64(size_t index) const {
    return buffer_->GetUInt64(CheckedIndex<uint64_t>(index));
}

std::shared_ptr<const IBuffer> SlicedBuffer::Slice(size_t offset) const {
    if (offset > length_) {
        TAVRIN_DEBUG_ASSERT(false, "The sliced offset ["
                                       << offset << "] of a sliced buffer cannot be greater than the buffer size ["
                                       << length_ << "]");
        return Buffer::kEmptyBuffer;
    }
    return CreateSlicedBuffer(buffer_, offset_ + offset, length_ - offset);
}

std::shared_ptr<const IBuffer> SlicedBuffer::Slice(size_t offset, size_t length) const {
    if (offset > length_) {
        TAVRIN_DEBUG_ASSERT(false, "The sliced offset ["
                                       << offset << "] of a sliced buffer cannot be greater than the buffer size ["
                                       << length_ << "]");
        return Buffer::kEmptyBuffer;
    }
    if (length > length_ - offset) {
        TAVRIN_DEBUG_ASSERT(false, "The sliced offset ["
                                       << offset << "] plus sliced length [" << length
                                       << "] of a sliced buffer cannot be greater than the buffer size [" << length_
                                       << "]");
        length = length_ - offset;
    }
    return CreateSlicedBuffer(buffer_, offset_ + offset, length);
}

void SlicedBuffer::Visit(const Visitor& visitor) const {
    if (length_ == 0) {
        return;
    }
    // The range state lives here and the function object holds only a pointer to it, so visiting
    // allocates nothing.
    BufferByteUtilities::RangeVisitor<Visitor> range(offset_, length_, visitor);
    buffer_->Visit([&range](const uint8_t* data, size_t length) { range(data, length); });
}

Buffer2 SlicedBuffer::AsBuffer2(const std::shared_ptr<const BufferFactory>& factory, bool flag) const {
    const Buffer2 whole = buffer_->AsBuffer2(factory, flag);
    return Buffer2(Buffer2View<const uint8_t*>(whole, offset_, length_));
}

std::shared_ptr<const DirectPointer> SlicedBuffer::GetDirectPointer() const {
    return GetDirectPointer(0, length_);
}

std::shared_ptr<const DirectPointer> SlicedBuffer::GetDirectPointer(size_t offset, size_t length) const {
    TAVRIN_CHECK(offset <= length_ && length <= length_ - offset,
                 "The offset [" << offset << "] plus length [" << length
                                << "] of a direct pointer cannot be greater than the buffer size [" << length_ << "]");
    const std::shared_ptr<const DirectPointer> whole = buffer_->GetDirectPointer();
    if (!whole->HasData()) {
        return DirectPointer::kNullDirectPointer;
    }
    return std::make_shared<DirectPointer>(whole->GetData(), whole->GetOffset() + offset_ + offset, length);
}

std::vector<BufferSegment<const uint8_t*>> SlicedBuffer::GetSegments() const {
    const std::vector<BufferSegment<const uint8_t*>> underlying = buffer_->GetSegments();
    std::vector<BufferSegment<const uint8_t*>> segments;
    if (length_ == 0) {
        return segments;
    }
    size_t toSkip = offset_;
    size_t collected = 0;
    for (auto it = underlying.begin(); it != underlying.end() && collected < length_; ++it) {
        const size_t skip = std::min(toSkip, it->length);
        toSkip -= skip;
        if (skip == it->length) {
            continue;
        }
        const size_t take = std::min(length_ - collected, it->length - skip);
        segments.push_back({take, it->data + skip});
        collected += take;
    }
    TAVRIN_CHECK(collected == length_,
                 "Total bytes returned in segments vector is [" << collected << "], but should be [" << length_ << "]");
    return segments;
}

}  // namespace memory
}  // namespace tavrin
