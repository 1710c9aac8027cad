#include "Rtcp/Parsing/RtcpHeaderReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpHeaderReader::TryRead(const memory::Buffer2View<const uint8_t*>& view, RtcpHeader* header) const {
    if (view.GetSize() < RtcpHeader::kLength) {
        TAVRIN_DROP_DETAIL() << "Size of input buffer [" << view.GetSize()
                             << "] needs to be greater than header length [" << RtcpHeader::kLength << "].";
        return false;
    }
    const uint32_t word = RtcpParsingUtilities::ReadUInt32(view, 0);
    header->firstByte = static_cast<uint8_t>(word >> 24);
    header->payloadType = static_cast<RtcpPayloadType>(static_cast<uint8_t>(word >> 16));
    header->length = static_cast<uint16_t>(word);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
