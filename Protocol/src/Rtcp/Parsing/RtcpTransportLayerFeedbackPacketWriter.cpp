#include "Rtcp/Parsing/RtcpTransportLayerFeedbackPacketWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpTransportLayerFeedbackPacketWriter::AddToBuffer(const IRtcpPacket& packet,
                                                           const memory::Buffer2View<uint8_t*>& view,
                                                           size_t offset) const {
    const auto* nack = dynamic_cast<const RtcpGenericNackPacket*>(&packet);
    if (nack == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<const IRtcpTransportLayerFeedbackPacket> failed.");
        return 0;
    }
    if (!nack->VerifyValid(nullptr)) {
        std::ostringstream errors;
        nack->VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false, "RtcpTransportLayerFeedbackPacketWriter::AddToBuffer failed with error ["
                                       << errors.str() << "] when writing packet [" << *nack << "].");
        return 0;
    }
    const size_t size = nack->GetSize();
    if (offset > view.GetSize() || view.GetSize() - offset < size) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize() << "] cannot hold a packet of [" << size
                                                   << "] bytes at offset [" << offset << "]");
        return 0;
    }
    const RtcpTransportLayerFeedbackPacketHeader& header = nack->GetTransportLayerFeedbackPacketHeader();
    uint8_t fixed[RtcpTransportLayerFeedbackPacketHeader::kLength];
    fixed[0] = header.header.firstByte;
    fixed[1] = static_cast<uint8_t>(header.header.payloadType);
    RtcpParsingUtilities::PutUInt16(fixed + 2, header.header.length);
    RtcpParsingUtilities::PutUInt32(fixed + 4, header.senderSsrc.ssrcIdentifier);
    RtcpParsingUtilities::PutUInt32(fixed + 8, header.mediaSsrc);
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, fixed, sizeof(fixed));
    size_t written = sizeof(fixed);
    for (const auto& entry : nack->GetFeedbackControlInformationAsNack()->GetContentEntries()) {
        uint8_t bytes[4];
        RtcpParsingUtilities::PutUInt16(bytes, entry.packetId);
        RtcpParsingUtilities::PutUInt16(bytes + 2, entry.bitmaskOfFollowingLostPackets);
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, bytes, sizeof(bytes));
        written += sizeof(bytes);
    }
    return written;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
