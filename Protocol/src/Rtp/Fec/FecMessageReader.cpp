#include "Rtp/Fec/FecMessageReader.h"

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

bool FecMessageReader::TryRead(const pipeline::Payload& payload, FecMessage* message) const {
    memory::Buffer2 fecPacket;
    if (!FecUtilities::TryGetFecPayloadBuffer(payload, &fecPacket)) {
        return false;
    }
    FecPacketHeader header;
    if (!headerReader_->TryRead(memory::Buffer2View<const uint8_t*>(fecPacket), &header)) {
        return false;
    }
    const size_t headerSize = header.GetSizeWithLevel0Header();
    const size_t size = fecPacket.GetTotalSize();
    if (size <= headerSize) {
        return false;
    }
    header.rolloverSequenceNumberBase =
        FecUtilities::WidenSequenceNumberBase(payload.GetSequenceNumber(), header.sequenceNumberBase);
    message->header = header;
    message->level0Payload =
        memory::Buffer2(memory::Buffer2View<const uint8_t*>(fecPacket, headerSize, size - headerSize));
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
