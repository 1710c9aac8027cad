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

// The bytes of a packet read from offset to its end, without a slice. A view made from a shared buffer
// shares it, so it stays valid when the reader's caller lets the buffer go; a borrowing view only refers
// to the buffer, for callers that use the packet while they hold its buffer, and costs no reference count.
// Reads past its end throw as the buffer's own do.
class PayloadView {
public:
    PayloadView() = default;
    // An offset past the end gives an empty view.
    PayloadView(std::shared_ptr<const memory::IBuffer> buffer, size_t offset)
        : owner_(std::move(buffer)),
          buffer_(owner_.get()),
          bufferSize_(buffer_ != nullptr ? buffer_->GetSize() : 0),
          offset_(std::min(offset, bufferSize_)) {}
    // The same for a buffer whose size the caller has read: bufferSize is the buffer's size.
    PayloadView(std::shared_ptr<const memory::IBuffer> buffer, size_t offset, size_t bufferSize)
        : owner_(std::move(buffer)),
          buffer_(owner_.get()),
          bufferSize_(bufferSize),
          offset_(std::min(offset, bufferSize_)) {}

    // A view that refers to buffer without sharing it: valid only while the caller keeps buffer.
    static PayloadView Borrowing(const memory::IBuffer& buffer, size_t offset, size_t bufferSize) {
        PayloadView view;
        view.buffer_ = &buffer;
        view.bufferSize_ = bufferSize;
        view.offset_ = std::min(offset, bufferSize);
        return view;
    }

    size_t GetSize() const { return bufferSize_ - offset_; }
    bool IsEmpty() const { return GetSize() == 0; }
    // Where the view starts in its buffer.
    size_t GetOffset() const { return offset_; }
    // Whether the view shares its buffer (else it borrows it, or is empty).
    bool IsShared() const { return owner_ != nullptr; }
    // The buffer viewed; null for a borrowing view and for an empty default one.
    const std::shared_ptr<const memory::IBuffer>& GetBuffer() const { return owner_; }

    uint8_t GetUInt8(size_t offset) const;
    // Calls the visitor with each contiguous piece of the view, in order.
    void Visit(const memory::IBuffer::Visitor& visitor) const;
    // The view as a buffer of its own, for writers that take one: a slice of the packet, which shares the
    // packet's bytes whether the view shares or borrows them.
    std::shared_ptr<const memory::IBuffer> ToBuffer() const;

private:
    // Null for a borrowing view.
    std::shared_ptr<const memory::IBuffer> owner_;
    const memory::IBuffer* buffer_ = nullptr;
    // A packet's size does not change once read.
    size_t bufferSize_ = 0;
    size_t offset_ = 0;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
