#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpUnknownTransportLayerFeedbackPacket::RtcpUnknownTransportLayerFeedbackPacket(
    const RtcpTransportLayerFeedbackPacketHeader& header,
    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation> fci)
    : header_(header), fci_(std::move(fci)), mediaSsrc_(header.mediaSsrc) {}

void RtcpUnknownTransportLayerFeedbackPacket::Print(std::ostream* stream) const {
    *stream << "RtcpUnknownTransportLayerFeedbackPacket[" << header_ << ", FCI[";
    fci_->Print(stream);
    *stream << "]]";
}

bool RtcpUnknownTransportLayerFeedbackPacket::VerifyValid(std::ostringstream* errors) const {
    return RtcpParsingUtilities::VerifyFeedbackPacket(*fci_, header_.header.length, GetSize(), errors);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
