#include "Stun/Parsing/StunAttributeValue.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

size_t StunAttributeValue::WriteBytes(const std::shared_ptr<memory::Buffer>& destination, size_t offset,
                                      const std::shared_ptr<const memory::IBuffer>& buffer,
                                      const memory::Buffer2& buffer2) {
    if (buffer != nullptr) {
        const size_t length = buffer->GetSize();
        memory::BufferUtilities::AssertBufferOffset(destination->GetCapacity(), offset, length);
        size_t written = 0;
        buffer->Visit([&](const uint8_t* data, size_t size) {
            destination->CopyDataToBuffer(offset + written, data, size);
            written += size;
        });
        return written;
    }
    size_t written = 0;
    memory::BufferUtilities::ForEachPiece(View(buffer2), [&](const uint8_t* data, size_t size) {
        destination->CopyDataToBuffer(offset + written, data, size);
        written += size;
    });
    return written;
}

size_t StunAttributeValue::WriteBytes(const WritableView& destination, size_t offset,
                                      const std::shared_ptr<const memory::IBuffer>& buffer,
                                      const memory::Buffer2& buffer2) {
    if (buffer != nullptr) {
        size_t written = 0;
        buffer->Visit([&](const uint8_t* data, size_t size) {
            memory::Buffer2ViewAccessor::WriteBytes(destination, offset + written, data, size);
            written += size;
        });
        return written;
    }
    memory::Buffer2ViewAccessor::WriteBytes(destination, offset, View(buffer2));
    return buffer2.GetTotalSize();
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
