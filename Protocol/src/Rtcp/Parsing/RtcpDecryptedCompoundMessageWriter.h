#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"
#include "Rtcp/Parsing/IRtcpPacketWriter.h"
#include "Rtcp/Parsing/RtcpIndexWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes a compound message into one new buffer: the packets in order, then the index word when
// the message has one. Every byte of the buffer is written; a packet that cannot be written fails
// the whole message.
class RtcpDecryptedCompoundMessageWriter {
public:
    RtcpDecryptedCompoundMessageWriter(std::shared_ptr<const IRtcpPacketWriter> packetWriter,
                                       std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                       std::shared_ptr<const RtcpIndexWriter> indexWriter);

    bool TryWritePayloadToBuffer(const std::shared_ptr<RtcpDecryptedCompoundMessage>& message,
                                 memory::Buffer2* buffer) const;

private:
    const std::shared_ptr<const IRtcpPacketWriter> packetWriter_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const RtcpIndexWriter> indexWriter_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
