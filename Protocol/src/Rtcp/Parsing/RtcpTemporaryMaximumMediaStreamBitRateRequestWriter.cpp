/*
 * Writes the entries of a TMMBR one after another and returns the total number of bytes. The
 * caller must supply a view with room for all of them after the offset.
 */
#include "Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequest.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpTemporaryMaximumMediaStreamBitRateRequestWriter::AddToBuffer(
    const IRtcpTransportLayerFeedbackControlInformation& fci, const memory::Buffer2View<uint8_t*>& view,
    size_t offset) const {
    const auto* typed = dynamic_cast<const RtcpTemporaryMaximumMediaStreamBitRateRequest*>(&fci);
    // Control information of another class writes nothing and returns 0 if the assert lets
    // execution go on.
    if (typed == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<RtcpTemporaryMaximumMediaStreamBitRateRequest> failed.");
        return 0;
    }
    size_t written = 0;
    for (const auto& entry : typed->GetContentEntries()) {
        uint8_t bytes[8];
        RtcpParsingUtilities::PutUInt32(bytes, entry.ssrc);
        // The rate was already packed with its overhead, so the word goes out without further
        // encoding.
        RtcpParsingUtilities::PutUInt32(bytes + 4, entry.maxTotalBitRateAndOverhead);
        // With offset 12, three entries land at 12, 20 and 28, and 24 is returned.
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, bytes, sizeof(bytes));
        written += sizeof(bytes);
    }
    return written;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
