#pragma once

#include "Common/Memory/IBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

// The bytes of a packet read from offset to its end, without a slice: the view shares the packet's
// buffer, so it stays valid when the reader's caller lets the buffer go. Reads past its end throw as
// the buffer's own do.
class PayloadView {
public:
    PayloadView() = default;
    // An offset past the end gives an empty view.
    PayloadView(std::shared_ptr<const memory::IBuffer> buffer, size_t offset)
        : buffer_(std::move(buffer)),
          bufferSize_(buffer_ ? buffer_->GetSize() : 0),
          offset_(std::min(offset, bufferSize_)) {}
    // The same for a buffer whose size the caller has read: bufferSize is the buffer's size.
    PayloadView(std::shared_ptr<const memory::IBuffer> buffer, size_t offset, size_t bufferSize)
        : buffer_(std::move(buffer)), bufferSize_(bufferSize), offset_(std::min(offset, bufferSize_)) {}

    size_t GetSize() const { return bufferSize_ - offset_; }
    bool IsEmpty() const { return GetSize() == 0; }
    // Where the view starts in its buffer.
    size_t GetOffset() const { return offset_; }
    const std::shared_ptr<const memory::IBuffer>& GetBuffer() const { return buffer_; }

    uint8_t GetUInt8(size_t offset) const;
    // Calls the visitor with each contiguous piece of the view, in order.
    void Visit(const memory::IBuffer::Visitor& visitor) const;
    // The view as a buffer of its own, for writers that take one: a slice of the packet.
    std::shared_ptr<const memory::IBuffer> ToBuffer() const;

private:
    std::shared_ptr<const memory::IBuffer> buffer_;
    // A packet's size does not change once read.
    size_t bufferSize_ = 0;
    size_t offset_ = 0;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
