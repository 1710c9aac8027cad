/*
 * Reads the part of a shared buffer that runs from a start offset to the buffer's end. Visiting
 * passes on the buffer's own pieces without copying.
 */
#include "Media/MpegTs/Parsing/PayloadView.h"

#include "Common/Memory/Buffer.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

uint8_t PayloadView::GetUInt8(size_t offset) const {
    // The check is against the view's size, not the buffer's, as the offset counts from the view's
    // start.
    TAVRIN_CHECK(offset < GetSize(),
                 "Offset [" << offset << "] is past the end of a payload of [" << GetSize() << "] bytes");
    return buffer_->GetUInt8(offset_ + offset);
}

void PayloadView::Visit(const memory::IBuffer::Visitor& visitor) const {
    if (IsEmpty()) {
        return;
    }
    if (offset_ == 0) {
        buffer_->Visit(visitor);
        return;
    }
    // The buffer's pieces with the bytes before the view skipped: no slice to allocate.
    size_t skip = offset_;
    buffer_->Visit([&visitor, &skip](const uint8_t* data, size_t length) {
        if (skip >= length) {
            skip -= length;
            return;
        }
        // With 5 bytes to skip, pieces of 3 and 4 bytes yield only the last 2 of the second.
        visitor(data + skip, length - skip);
        skip = 0;
    });
}

std::shared_ptr<const memory::IBuffer> PayloadView::ToBuffer() const {
    if (!buffer_) {
        return memory::Buffer::kEmptyBuffer;
    }
    return buffer_->Slice(offset_);
}

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
