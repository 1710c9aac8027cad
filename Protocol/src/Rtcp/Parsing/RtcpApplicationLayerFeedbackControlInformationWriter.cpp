/*
 * Serialises application-layer feedback by testing for its concrete class, first REMB and then the
 * unknown form. It makes no room check of its own, so the view must already have space for the
 * whole message from offset on.
 */
#include "Rtcp/Parsing/RtcpApplicationLayerFeedbackControlInformationWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRate.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationLayerFeedbackControlInformation.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpApplicationLayerFeedbackControlInformationWriter::AddToBuffer(
    const IRtcpPayloadSpecificFeedbackControlInformation& fci, const memory::Buffer2View<uint8_t*>& view,
    size_t offset) const {
    if (const auto* remb = dynamic_cast<const RtcpReceiverEstimatedMaximumBitRate*>(&fci)) {
        uint8_t word[4];
        const auto& identifier = remb->GetUniqueIdentifier();
        memory::Buffer2ViewAccessor::WriteBytes(view, offset, reinterpret_cast<const uint8_t*>(identifier.data()),
                                                identifier.size());
        // The SSRC count and the bit rate share this one word, which is taken as the object gives
        // it; the count is not recomputed from the list written below.
        RtcpParsingUtilities::PutUInt32(word, remb->GetNumSsrcAndTbr());
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + 4, word, sizeof(word));
        // The SSRC list starts right behind the identifier and the packed word, four bytes each,
        // so kFixedLength has to match those eight bytes. Each SSRC then adds four: two of them
        // end the message at kFixedLength + 8.
        size_t written = RtcpReceiverEstimatedMaximumBitRate::kFixedLength;
        for (const auto& ssrc : remb->GetMediaSsrcs()) {
            RtcpParsingUtilities::PutUInt32(word, ssrc.GetValue());
            memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, word, sizeof(word));
            written += sizeof(word);
        }
        return written;
    }
    if (const auto* unknown = dynamic_cast<const RtcpUnknownApplicationLayerFeedbackControlInformation*>(&fci)) {
        if (unknown->GetSize() != 0) {
            memory::Buffer2ViewAccessor::WriteBytes(view, offset,
                                                    memory::Buffer2View<const uint8_t*>(unknown->GetBytes()));
        }
        return unknown->GetSize();
    }
    TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<IRtcpApplicationLayerFeedbackControlInformation> failed.");
    return 0;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
