/*
 * Implements a buffer over one shared block with a size, the readable part, and a capacity, the
 * writable part. Typed getters and setters go through two templates that check the range and leave
 * the byte order to NetworkByteOrder. Writing past the size is allowed up to the capacity, but the
 * bytes become readable only once SetSize or AppendDataToBuffer moves the size over them. Slices,
 * direct pointers and Buffer2 fragments are built on the same block instead of a copy.
 */
#include "Common/Memory/Buffer.h"

#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/Checks.h"
#include "Memory/SlicedBuffer.h"

#include <cstring>
#include <utility>

namespace tavrin {
namespace memory {

// Stands in for a slice whose offset is out of range, so callers get an object and not a null
// pointer.
const std::shared_ptr<const IBuffer> Buffer::kEmptyBuffer = std::make_shared<Buffer>();

namespace {

// size − width for messages; negative when the buffer is shorter than the value.
int64_t SignedDifference(size_t size, size_t width) {
    // Size 2 and width 4 print as -2, where the unsigned difference would print as a huge number.
    return static_cast<int64_t>(size) - static_cast<int64_t>(width);
}

}  // namespace

// Shares ownership of the block with the caller; the overload below takes over the caller's
// reference.
Buffer::Buffer(size_t size, size_t capacity, const std::shared_ptr<uint8_t>& data)
    : size_(size), capacity_(capacity), data_(data) {
    CheckStorage();
}

Buffer::Buffer(size_t size, size_t capacity, std::shared_ptr<uint8_t>&& data)
    : size_(size), capacity_(capacity), data_(std::move(data)) {
    CheckStorage();
}

// Establishes size <= capacity, which the range checks below build on. A null block is accepted
// only with capacity 0.
void Buffer::CheckStorage() const {
    TAVRIN_CHECK(size_ <= capacity_, "The size of a buffer [" << size_
                                                              << "] cannot be greater than the capacity of the buffer ["
                                                              << capacity_ << "]");
    TAVRIN_CHECK(capacity_ == 0 || data_ != nullptr, "A buffer of capacity [" << capacity_ << "] must have storage");
}

void Buffer::Print(std::ostream* stream) const {
    *stream << "Buffer[size=" << size_ << ", capacity=" << capacity_ << "]";
}

// Bounded by the size, not the capacity. With size 10 and width 4 the last offset allowed is 6; a
// buffer shorter than the width fails at every offset.
template <typename T>
T Buffer::GetBytesAsIntegralType(size_t offset) const {
    constexpr size_t kWidth = NetworkByteOrder::kWidth<T>;
    // Compared against what is left, so no sum can wrap.
    TAVRIN_CHECK(size_ >= kWidth && offset <= size_ - kWidth,
                 "The index of a buffer get ["
                     << offset << "] cannot be greater than the size of the buffer minus the size of the "
                     << NetworkByteOrder::TypeName<T>() << " [" << SignedDifference(size_, kWidth) << "]");
    return NetworkByteOrder::Read<T>(data_.get() + offset);
}

// Bounded by the capacity and leaves the size alone. It can be const because only the bytes behind
// data_ change, not a member.
template <typename T>
void Buffer::SetBytesAsIntegralType(size_t offset, T value) const {
    constexpr size_t kWidth = NetworkByteOrder::kWidth<T>;
    TAVRIN_CHECK(capacity_ >= kWidth && offset <= capacity_ - kWidth,
                 "The index of a buffer set ["
                     << offset << "] cannot be greater than the buffer capacity minus the size of the "
                     << NetworkByteOrder::TypeName<T>() << " [" << SignedDifference(capacity_, kWidth) << "]");
    NetworkByteOrder::Write<T>(data_.get() + offset, value);
}

// The getters differ only in the type they name, which sets the width read and the signedness of
// the result.
int8_t Buffer::GetInt8(size_t offset) const {
    return GetBytesAsIntegralType<int8_t>(offset);
}
int16_t Buffer::GetInt16(size_t offset) const {
    return GetBytesAsIntegralType<int16_t>(offset);
}
int32_t Buffer::GetInt32(size_t offset) const {
    return GetBytesAsIntegralType<int32_t>(offset);
}
int64_t Buffer::GetInt64(size_t offset) const {
    return GetBytesAsIntegralType<int64_t>(offset);
}
uint8_t Buffer::GetUInt8(size_t offset) const {
    return GetBytesAsIntegralType<uint8_t>(offset);
}
uint16_t Buffer::GetUInt16(size_t offset) const {
    return GetBytesAsIntegralType<uint16_t>(offset);
}
system::Uint24_t Buffer::GetUInt24(size_t offset) const {
    return GetBytesAsIntegralType<system::Uint24_t>(offset);
}
uint32_t Buffer::GetUInt32(size_t offset) const {
    return GetBytesAsIntegralType<uint32_t>(offset);
}
system::Uint48_t Buffer::GetUInt48(size_t offset) const {
    return GetBytesAsIntegralType<system::Uint48_t>(offset);
}
uint64_t Buffer::GetUInt64(size_t offset) const {
    return GetBytesAsIntegralType<uint64_t>(offset);
}

// The setters let the template deduce its type from value, so the parameter type decides how many
// bytes are written.
void Buffer::SetInt8(size_t offset, int8_t value) {
    SetBytesAsIntegralType(offset, value);
}
void Buffer::SetInt16(size_t offset, int16_t value) {
    SetBytesAsIntegralType(offset, value);
}
void Buffer::SetInt32(size_t offset, int32_t value) {
    SetBytesAsIntegralType(offset, value);
}
void Buffer::SetInt64(size_t offset, int64_t value) {
    SetBytesAsIntegralType(offset, value);
}
void Buffer::SetUInt8(size_t offset, uint8_t value) {
    SetBytesAsIntegralType(offset, value);
}
void Buffer::SetUInt16(size_t offset, uint16_t value) {
    SetBytesAsIntegralType(offset, value);
}
void Buffer::SetUInt24(size_t offset, system::Uint24_t value) {
    SetBytesAsIntegralType(offset, value);
}
void Buffer::SetUInt32(size_t offset, uint32_t value) {
    SetBytesAsIntegralType(offset, value);
}
void Buffer::SetUInt48(size_t offset, system::Uint48_t value) {
    SetBytesAsIntegralType(offset, value);
}
void Buffer::SetUInt64(size_t offset, uint64_t value) {
    SetBytesAsIntegralType(offset, value);
}

// Does not change the size. The source must not overlap the target range, as memcpy requires.
void Buffer::CopyDataToBuffer(size_t offset, const void* data, size_t length) {
    TAVRIN_CHECK(capacity_ >= length && offset <= capacity_ - length,
                 "The index of a buffer set ["
                     << offset << "] cannot be greater than the buffer capacity minus the length requested ["
                     << SignedDifference(capacity_, length) << "]");
    // memcpy must not get a null pointer even for zero bytes, and both pointers may be null here.
    if (length != 0) {
        std::memcpy(data_.get() + offset, data, length);
    }
}

// The copy comes first because its check proves that size_ + length fits the capacity and cannot
// wrap. With capacity 10 and size 6, 4 bytes fit and 5 fail.
void Buffer::AppendDataToBuffer(const void* data, size_t length) {
    CopyDataToBuffer(size_, data, length);
    SetSize(size_ + length);
}

void Buffer::SetSize(size_t size) {
    // The factory hands out zeroed blocks, so growing shows zeros or bytes written here, never what
    // the heap held before.
    TAVRIN_CHECK(size <= capacity_, "The size of a buffer ["
                                        << size << "] cannot be greater than the capacity of the buffer [" << capacity_
                                        << "]");
    size_ = size;
}

// shared_from_this needs this buffer to be owned by a shared_ptr already. An offset equal to the
// size is valid and gives an empty slice.
std::shared_ptr<const IBuffer> Buffer::Slice(size_t offset) const {
    if (offset > size_) {
        TAVRIN_DEBUG_ASSERT(false, "The offset of a sliced buffer ["
                                       << offset << "] cannot be greater than the buffer size [" << size_ << "]");
        return kEmptyBuffer;
    }
    return SlicedBuffer::CreateSlicedBuffer(shared_from_this(), offset, size_ - offset);
}

std::shared_ptr<const IBuffer> Buffer::Slice(size_t offset, size_t length) const {
    if (offset > size_) {
        TAVRIN_DEBUG_ASSERT(false, "The offset of a sliced buffer ["
                                       << offset << "] cannot be greater than the buffer size [" << size_ << "]");
        return kEmptyBuffer;
    }
    // The offset is known to be within the size here, so the subtraction cannot wrap. With size 10
    // and offset 7, a length of 5 is cut to 3.
    if (length > size_ - offset) {
        TAVRIN_DEBUG_ASSERT(false, "The offset [" << offset << "] plus length [" << length
                                                  << "] of a sliced buffer cannot be greater than the buffer size ["
                                                  << size_ << "]");
        length = size_ - offset;
    }
    return SlicedBuffer::CreateSlicedBuffer(shared_from_this(), offset, length);
}

// Calls the visitor exactly once, even when the buffer is empty, and the pointer may then be null.
void Buffer::Visit(const Visitor& visitor) const {
    visitor(data_.get(), size_);
}

// The fragment refers to the same block from offset 0 with the full capacity, so later writes to
// the bytes show on both sides, while each side keeps its own size.
Buffer2 Buffer::AsBuffer2(const std::shared_ptr<const BufferFactory>& /*factory*/, bool /*flag*/) const {
    return Buffer2(BufferFragment(data_, capacity_, size_, 0));
}

std::shared_ptr<const DirectPointer> Buffer::GetDirectPointer() const {
    return GetDirectPointer(0, size_);
}

std::shared_ptr<const DirectPointer> Buffer::GetDirectPointer(size_t offset, size_t length) const {
    // Comparing the length with what is left after the offset avoids a sum that could wrap.
    TAVRIN_CHECK(offset <= size_ && length <= size_ - offset,
                 "The offset [" << offset << "] plus length [" << length
                                << "] of a direct pointer cannot be greater than the buffer size [" << size_ << "]");
    return std::make_shared<DirectPointer>(data_, offset, length);
}

// Storage is contiguous, so there is exactly one segment, of size 0 for an empty buffer.
std::vector<BufferSegment<const uint8_t*>> Buffer::GetSegments() const {
    return {BufferSegment<const uint8_t*>{size_, data_.get()}};
}

}  // namespace memory
}  // namespace tavrin
