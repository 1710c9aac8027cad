/*
 * Serialises a transport-layer feedback packet into a view at a given offset. AddToBuffer checks
 * the packet's class, its validity and the space left before it writes anything, then puts down
 * the fixed header and lets the writer for the control information's format append the rest. A
 * refusal at any step is reported as 0.
 */
#include "Rtcp/Parsing/RtcpTransportLayerFeedbackPacketWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackPacket.h"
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
                                       << errors.str() << "] when writing packet [" << packet << "].");
        return 0;
    }
    const size_t size = feedback->GetSize();
    // The offset is tested first so that the subtraction cannot wrap round. A 16-byte packet at
    // offset 24 fits a view of 40 bytes but not one of 39.
    if (offset > view.GetSize() || view.GetSize() - offset < size) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize() << "] cannot hold a packet of [" << size
                                                   << "] bytes at offset [" << offset << "]");
        return 0;
    }
    const RtcpTransportLayerFeedbackPacketHeader& header = feedback->GetTransportLayerFeedbackPacketHeader();
    uint8_t fixed[RtcpTransportLayerFeedbackPacketHeader::kLength];
    // The first byte is copied whole, so the version, padding and format bits go out just as the
    // header holds them.
    fixed[0] = header.header.firstByte;
    fixed[1] = static_cast<uint8_t>(header.header.payloadType);
    RtcpParsingUtilities::PutUInt16(fixed + 2, header.header.length);
    RtcpParsingUtilities::PutUInt32(fixed + 4, header.senderSsrc.ssrcIdentifier);
    RtcpParsingUtilities::PutUInt32(fixed + 8, header.mediaSsrc);
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, fixed, sizeof(fixed));
    const auto& fci = *feedback->GetFeedbackControlInformation();
    const size_t written = sizeof(fixed) + writerProvider_.GetControlInformationWriter(fci.GetFeedbackMessageType())
                                               .AddToBuffer(fci, view, offset + sizeof(fixed));
    TAVRIN_DEBUG_ASSERT(written == size, "Wrote [" << written << "] bytes of a packet of [" << size << "]");
    // A mismatch also returns 0, but by then the fixed bytes are already in the view, so a caller
    // must not take 0 to mean that the view is unchanged.
    return written == size ? written : 0;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
