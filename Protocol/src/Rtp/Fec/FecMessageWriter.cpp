#include "Rtp/Fec/FecMessageWriter.h"

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

memory::Buffer2 FecMessageWriter::CreateBufferWithFecMessage(const FecMessage& message) const {
    return CreateBufferWithFecMessage(message, 0);
}

memory::Buffer2 FecMessageWriter::CreateBufferWithFecMessage(const FecMessage& message, size_t prefixSize) const {
    const size_t size = prefixSize + GetWrittenSize(message);
    memory::Buffer2 buffer =
        bufferFactory_->CreateBuffer2ForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    uint8_t* const bytes = buffer.GetFragment(0).GetBytes();
    const size_t headerSize =
        FecHeaderWriter().WriteToBuffer(message.header, bytes + prefixSize, FecHeaderWriteOption::kIncludeLevel0Header);
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(message.level0Payload),
                                           bytes + prefixSize + headerSize, 0, message.level0Payload.GetTotalSize());
    return buffer;
}

memory::Buffer2 FecMessageWriter::TakeBufferWithFecMessage(FecMessage&& message, size_t prefixSize) const {
    const size_t front = prefixSize + message.header.GetSizeWithLevel0Header();
    const memory::BufferFragment& data = message.level0Payload.GetFragment(0);
    if (message.level0Payload.GetNumberOfFragments() != 1 || data.offset < front || data.data.use_count() != 1) {
        return CreateBufferWithFecMessage(message, prefixSize);
    }
    memory::BufferFragment whole(data.data, data.capacity, front + data.size, data.offset - front);
    message.level0Payload = memory::Buffer2();
    FecHeaderWriter().WriteToBuffer(message.header, whole.GetBytes() + prefixSize,
                                    FecHeaderWriteOption::kIncludeLevel0Header);
    return memory::Buffer2(std::move(whole));
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
