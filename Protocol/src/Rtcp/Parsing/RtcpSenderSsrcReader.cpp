#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpSenderSsrcReader::TryRead(const memory::Buffer2View<const uint8_t*>& view, RtcpSenderSsrc* ssrc) const {
    if (view.GetSize() < 4) {
        TAVRIN_DROP_DETAIL() << "Unable to read RtcpSenderSsrc because its size [" << 4
                             << "] is bigger than the size of the buffer [" << view.GetSize() << "]";
        return false;
    }
    ssrc->ssrcIdentifier = RtcpParsingUtilities::ReadUInt32(view, 0);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
