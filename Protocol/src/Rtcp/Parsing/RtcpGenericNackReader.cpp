/*
 * Splits the control bytes of a generic NACK into 4-byte entries and hands them on as one shared
 * object.
 */
#include "Rtcp/Parsing/RtcpGenericNackReader.h"

#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNack.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpGenericNackReader::TryRead(const RtcpTransportLayerFeedbackPacketHeader& header,
                                    const memory::Buffer2View<const uint8_t*>& view,
                                    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation>* fci) const {
    const size_t size = view.GetSize();
    // A partial entry drops the whole NACK and leaves *fci alone. Zero bytes pass and give an
    // empty list, which RtcpGenericNack::VerifyValid refuses.
    if (size % 4 != 0) {
        TAVRIN_DROP_DETAIL() << "The remaining buffer size [" << size % 4
                             << "] is not zero when parser reached the end of a RTCP packet; entries of [4] bytes in "
                             << header;
        return false;
    }
    std::vector<RtcpGenericNackContentEntry> entries;
    entries.reserve(size / 4);
    for (size_t offset = 0; offset < size; offset += 4) {
        const uint32_t word0 = RtcpParsingUtilities::ReadUInt32(view, offset);
        // The shift takes the upper half as the identifier and the cast keeps the lower half as
        // the mask: 0x00648005 gives 100 and 0x8005, which reports 100, 101, 103 and 116 as lost.
        entries.push_back({static_cast<uint16_t>(word0 >> 16), static_cast<uint16_t>(word0)});
    }
    *fci = RtcpCompoundArena::MakeShared<const RtcpGenericNack>(std::move(entries));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
