/*
 * Serializes the three concrete feedback packets it knows: picture loss indication, full intra
 * request and REMB. The type, the packet's own validity and the room in the view are checked
 * first, so a refusal returns 0 before a byte is written. After that the 12 fixed bytes go out,
 * followed by the entries or SSRCs of the type at hand, with a running count that gives both the
 * next position and the result.
 */
#include "Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRatePacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpPayloadSpecificFeedbackPacketWriter::AddToBuffer(const IRtcpPacket& packet,
                                                            const memory::Buffer2View<uint8_t*>& view,
                                                            size_t offset) const {
    const auto* pli = dynamic_cast<const RtcpPictureLossIndicationPacket*>(&packet);
    const auto* fir = dynamic_cast<const RtcpFullIntraRequestPacket*>(&packet);
    const auto* remb = dynamic_cast<const RtcpReceiverEstimatedMaximumBitRatePacket*>(&packet);
    if (pli == nullptr && fir == nullptr && remb == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<const IRtcpPayloadSpecificFeedbackPacket> failed.");
        return 0;
    }
    // Asked without a stream first, so that error text is composed only for a packet that fails.
    if (!packet.VerifyValid(nullptr)) {
        std::ostringstream errors;
        packet.VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false, "RtcpPayloadSpecificFeedbackPacketWriter::AddToBuffer failed with error ["
                                       << errors.str() << "] when writing packet [" << packet << "].");
        return 0;
    }
    const size_t size = packet.GetSize();
    // The offset is compared first because the subtraction would wrap if it lay past the end. With
    // a view of 20 bytes and an offset of 12, 8 remain, and a 12-byte packet is refused.
    if (offset > view.GetSize() || view.GetSize() - offset < size) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize() << "] cannot hold a packet of [" << size
                                                   << "] bytes at offset [" << offset << "]");
        return 0;
    }
    // The type test above leaves remb non-null when the other two are null, so the last branch can
    // dereference it.
    const RtcpPayloadSpecificFeedbackPacketHeader& header =
        pli != nullptr   ? pli->GetPayloadSpecificFeedbackPacketHeader()
        : fir != nullptr ? fir->GetPayloadSpecificFeedbackPacketHeader()
                         : remb->GetPayloadSpecificFeedbackPacketHeader();
    uint8_t fixed[RtcpPayloadSpecificFeedbackPacketHeader::kLength];
    fixed[0] = header.header.firstByte;
    fixed[1] = static_cast<uint8_t>(header.header.payloadType);
    // The length field is written as stored, not worked out from the size.
    RtcpParsingUtilities::PutUInt16(fixed + 2, header.header.length);
    RtcpParsingUtilities::PutUInt32(fixed + 4, header.senderSsrc.ssrcIdentifier);
    RtcpParsingUtilities::PutUInt32(fixed + 8, header.mediaSsrc);
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, fixed, sizeof(fixed));
    size_t written = sizeof(fixed);
    if (fir != nullptr) {
        for (const auto& entry : fir->GetEntries()) {
            uint8_t bytes[RtcpFullIntraRequest::kLength];
            RtcpParsingUtilities::PutUInt32(bytes, entry.mediaSsrc);
            // Order matters: this writes all four bytes with a zero on top, and the next line puts
            // the sequence number in that place. Sequence number 7 with reserved 0 gives 07 00 00
            // 00.
            RtcpParsingUtilities::PutUInt32(bytes + 4, entry.reserved & 0xffffffu);
            bytes[4] = entry.sequenceNumber;
            memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, bytes, sizeof(bytes));
            written += sizeof(bytes);
        }
    }
    if (remb != nullptr) {
        uint8_t word[4] = {'R', 'E', 'M', 'B'};
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, word, sizeof(word));
        RtcpParsingUtilities::PutUInt32(word, remb->GetNumSsrcAndTbr());
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written + 4, word, sizeof(word));
        // Covers both words just written, since the count was not moved between them.
        written += RtcpReceiverEstimatedMaximumBitRatePacket::kFixedFciLength;
        for (const auto& ssrc : remb->GetSsrcs()) {
            RtcpParsingUtilities::PutUInt32(word, ssrc.GetValue());
            memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, word, sizeof(word));
            written += sizeof(word);
        }
    }
    // A full intra request with two 8-byte entries returns 12 + 2 * 8 = 28.
    return written;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
