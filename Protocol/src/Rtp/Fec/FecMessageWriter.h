#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtp/Fec/FecMessage.h"
#include "Rtp/Fec/FecHeaderWriter.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Writes an FEC packet (header, level-0 header, protected data) into one new contiguous buffer.
class FecMessageWriter {
public:
    explicit FecMessageWriter(std::shared_ptr<const memory::BufferFactory> bufferFactory)
        : bufferFactory_(std::move(bufferFactory)) {}

    memory::Buffer2 CreateBufferWithFecMessage(const FecMessage& message) const;
    // The same behind `prefixSize` bytes left for the caller (the RED block header).
    memory::Buffer2 CreateBufferWithFecMessage(const FecMessage& message, size_t prefixSize) const;
    // The same, writing the headers and the prefix in place in front of the protected data when the
    // message alone holds their storage and left room there (as the message builder does); a new
    // buffer otherwise. The message's protected data are moved out.
    memory::Buffer2 TakeBufferWithFecMessage(FecMessage&& message, size_t prefixSize) const;

    // Room the message builder leaves in front of the protected data: a one-byte prefix and the
    // headers with the long level-0 mask.
    static constexpr size_t kFrontRoom = 1 + FecPacketHeader::kFecHeaderSize + FecPacketHeader::kLongLevel0HeaderSize;

    static size_t GetWrittenSize(const FecMessage& message) {
        return message.header.GetSizeWithLevel0Header() + message.level0Payload.GetTotalSize();
    }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
