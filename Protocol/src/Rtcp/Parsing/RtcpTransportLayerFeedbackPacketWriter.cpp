#include "Rtcp/Parsing/RtcpTransportLayerFeedbackPacketWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpTransportLayerFeedbackPacketWriter::AddToBuffer(const IRtcpPacket& packet,
                                                           const memory::Buffer2View<uint8_t*>& view,
                                                           size_t offset) const {
    const auto* feedback = dynamic_cast<const IRtcpTransportLayerFeedbackPacket*>(&packet);
    if (feedback == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<const IRtcpTransportLayerFeedbackPacket> failed.");
        return 0;
    }
    if (!feedback->VerifyValid(nullptr)) {
        std::ostringstream errors;
        feedback->VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false, "RtcpTransportLayerFeedbackPacketWriter::AddToBuffer failed with error ["
                                       << errors.str() << "] when writing packet [" << *feedback << "].");
        return 0;
    }
    const size_t size = feedback->GetSize();
    if (offset > view.GetSize() || view.GetSize() - offset < size) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize() << "] cannot hold a packet of [" << size
                                                   << "] bytes at offset [" << offset << "]");
        return 0;
    }
    const RtcpTransportLayerFeedbackPacketHeader& header = feedback->GetTransportLayerFeedbackPacketHeader();
    uint8_t fixed[RtcpTransportLayerFeedbackPacketHeader::kLength];
    fixed[0] = header.header.firstByte;
    fixed[1] = static_cast<uint8_t>(header.header.payloadType);
    RtcpParsingUtilities::PutUInt16(fixed + 2, header.header.length);
    RtcpParsingUtilities::PutUInt32(fixed + 4, header.senderSsrc.ssrcIdentifier);
    RtcpParsingUtilities::PutUInt32(fixed + 8, header.mediaSsrc);
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, fixed, sizeof(fixed));
    size_t written = sizeof(fixed);
    const auto put = [&](const uint8_t* bytes, size_t length) {
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, bytes, length);
        written += length;
    };
    if (const auto* nack = dynamic_cast<const RtcpGenericNackPacket*>(feedback)) {
        for (const auto& entry : nack->GetFeedbackControlInformationAsNack()->GetContentEntries()) {
            uint8_t bytes[4];
            RtcpParsingUtilities::PutUInt16(bytes, entry.packetId);
            RtcpParsingUtilities::PutUInt16(bytes + 2, entry.bitmaskOfFollowingLostPackets);
            put(bytes, sizeof(bytes));
        }
    } else if (const auto* tmmbr = dynamic_cast<const RtcpTemporaryMaximumMediaStreamBitRateRequestPacket*>(feedback)) {
        for (const auto& entry : tmmbr->GetFeedbackControlInformationAsTmmbr()->GetContentEntries()) {
            uint8_t bytes[8];
            RtcpParsingUtilities::PutUInt32(bytes, entry.ssrc);
            RtcpParsingUtilities::PutUInt32(bytes + 4, entry.maxTotalBitRateAndOverhead);
            put(bytes, sizeof(bytes));
        }
    } else if (const auto* notification =
                   dynamic_cast<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket*>(feedback)) {
        for (const auto& entry : notification->GetFeedbackControlInformationAsTavrinTmmbn()->GetContentEntries()) {
            uint8_t bytes[12];
            RtcpParsingUtilities::PutUInt32(bytes, entry.ssrc);
            RtcpParsingUtilities::PutUInt32(bytes + 4, entry.maxTotalBitRateAndOverhead);
            RtcpParsingUtilities::PutUInt32(bytes + 8, entry.limitReasonAndReserved);
            put(bytes, sizeof(bytes));
        }
    }
    TAVRIN_DEBUG_ASSERT(written == size, "Wrote [" << written << "] bytes of a packet of [" << size << "]");
    return written == size ? written : 0;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
