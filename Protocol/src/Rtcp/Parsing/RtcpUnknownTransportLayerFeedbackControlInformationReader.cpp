#include "Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackControlInformationReader.h"

#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackControlInformation.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpUnknownTransportLayerFeedbackControlInformationReader::TryRead(
    const RtcpTransportLayerFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation>* fci) const {
    *fci = RtcpCompoundArena::MakeShared<const RtcpUnknownTransportLayerFeedbackControlInformation>(
        header.header.GetPacketTypeSpecificInformation(), view);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
