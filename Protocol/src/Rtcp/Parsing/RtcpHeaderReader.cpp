#include "Rtcp/Parsing/RtcpHeaderReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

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
    uint8_t bytes[RtcpHeader::kLength];
    memory::Buffer2ViewAccessor::ReadBytes(view, bytes, 0, sizeof(bytes));
    header->firstByte = bytes[0];
    header->payloadType = static_cast<RtcpPayloadType>(bytes[1]);
    header->length = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
