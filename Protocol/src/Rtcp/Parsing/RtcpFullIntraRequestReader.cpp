/*
 * Turns the control bytes of a full intra request into a list of entries held in one shared
 * object, after checking that the bytes divide evenly into entries.
 */
#include "Rtcp/Parsing/RtcpFullIntraRequestReader.h"

#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequest.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpFullIntraRequestReader::TryRead(
    const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
    std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>* fci) const {
    const size_t size = view.GetSize();
    // Zero bytes pass this test and give an empty request, which RtcpFullIntraRequest::VerifyValid
    // refuses.
    if (size % RtcpFullIntraRequestEntry::kLength != 0) {
        TAVRIN_DROP_DETAIL() << "The FCI of [" << size << "] bytes of " << header
                             << " is not a whole number of FIR entries";
        return false;
    }
    std::vector<RtcpFullIntraRequestEntry> entries;
    entries.reserve(size / RtcpFullIntraRequestEntry::kLength);
    for (size_t offset = 0; offset < size; offset += RtcpFullIntraRequestEntry::kLength) {
        // The second word holds the sequence number in its top byte and 24 reserved bits below it:
        // 0x05000000 gives 5 and 0. The size test above keeps offset + 4 inside the view for every
        // entry.
        const uint32_t word = RtcpParsingUtilities::ReadUInt32(view, offset + 4);
        entries.push_back(
            {RtcpParsingUtilities::ReadUInt32(view, offset), static_cast<uint8_t>(word >> 24), word & 0xffffffu});
    }
    *fci = RtcpCompoundArena::MakeShared<const RtcpFullIntraRequest>(std::move(entries));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
