/*
 * Writes the entries of a generic NACK back to back into a caller's view, in the layout that
 * RtcpGenericNackReader reads.
 */
#include "Rtcp/Parsing/RtcpGenericNackWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNack.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpGenericNackWriter::AddToBuffer(const IRtcpTransportLayerFeedbackControlInformation& fci,
                                          const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    const auto* typed = dynamic_cast<const RtcpGenericNack*>(&fci);
    // The interface admits other content types; for those nothing is written and the count is 0.
    if (typed == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<RtcpGenericNack> failed.");
        return 0;
    }
    size_t written = 0;
    for (const auto& entry : typed->GetContentEntries()) {
        uint8_t bytes[4];
        RtcpParsingUtilities::PutUInt16(bytes, entry.packetId);
        RtcpParsingUtilities::PutUInt16(bytes + 2, entry.bitmaskOfFollowingLostPackets);
        // offset is where the content starts, so the view needs 4 bytes per entry from there on.
        // The result counts only the bytes written here, without offset.
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, bytes, sizeof(bytes));
        written += sizeof(bytes);
    }
    return written;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
