/*
 * Lays out FIR entries as bytes in a caller's view and reports how many bytes it wrote.
 */
#include "Rtcp/Parsing/RtcpFullIntraRequestWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequest.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpFullIntraRequestWriter::AddToBuffer(const IRtcpPayloadSpecificFeedbackControlInformation& fci,
                                               const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    const auto* request = dynamic_cast<const RtcpFullIntraRequest*>(&fci);
    // Content of another type gets no bytes, and the 0 returned says so where the assertion does
    // not stop the program.
    if (request == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<RtcpFullIntraRequest> failed.");
        return 0;
    }
    size_t written = 0;
    for (const auto& entry : request->GetEntries()) {
        uint8_t bytes[RtcpFullIntraRequestEntry::kLength];
        RtcpParsingUtilities::PutUInt32(bytes, entry.mediaSsrc);
        // The reserved word goes in first and the sequence number then takes its top byte; the
        // other order would erase the number. Sequence 5 with reserved 0 gives the bytes 05 00 00
        // 00.
        RtcpParsingUtilities::PutUInt32(bytes + 4, entry.reserved & 0xffffffu);
        bytes[4] = entry.sequenceNumber;
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, bytes, sizeof(bytes));
        written += sizeof(bytes);
    }
    return written;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
