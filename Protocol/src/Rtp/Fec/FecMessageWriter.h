#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Rtp/Fec/FecHeaderWriter.h"
#include "Rtp/Fec/FecMessage.h"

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
