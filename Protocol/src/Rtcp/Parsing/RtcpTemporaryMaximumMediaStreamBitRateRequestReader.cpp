/*
 * Parses the control information of a TMMBR into entries of an SSRC and a packed bit-rate word.
 * The size check comes first, so the loop meets only whole entries, and fci is left alone on
 * failure. The packed word is stored undecoded.
 */
#include "Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestReader.h"

#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequest.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpTemporaryMaximumMediaStreamBitRateRequestReader::TryRead(
    const RtcpTransportLayerFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation>* fci) const {
    const size_t size = view.GetSize();
    // 20 bytes leave 20 % 8 = 4, and that remainder is what the message reports. Zero bytes pass;
    // the request's VerifyValid rejects the empty list later if it is called.
    if (size % 8 != 0) {
        TAVRIN_DROP_DETAIL() << "The remaining buffer size [" << size % 8
                             << "] is not zero when parser reached the end of a RTCP packet; entries of [8] bytes in "
                             << header;
        return false;
    }
    std::vector<RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry> entries;
    entries.reserve(size / 8);
    // 16 bytes give entries at offsets 0 and 8.
    for (size_t offset = 0; offset < size; offset += 8) {
        const uint32_t word0 = RtcpParsingUtilities::ReadUInt32(view, offset);
        entries.push_back({word0, RtcpParsingUtilities::ReadUInt32(view, offset + 4)});
    }
    *fci = RtcpCompoundArena::MakeShared<const RtcpTemporaryMaximumMediaStreamBitRateRequest>(std::move(entries));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
