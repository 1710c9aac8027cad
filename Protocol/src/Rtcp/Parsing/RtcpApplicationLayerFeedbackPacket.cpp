/*
 * Couples a payload-specific feedback header with its application-layer control information.
 * Printing and verifying both dereference that information, so the constructor must be given a
 * non-null pointer.
 */
#include "Protocol/Rtcp/Parsing/RtcpApplicationLayerFeedbackPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Members are initialised in declaration order, so applicationLayerFci_ must be declared ahead of
// fci_: get() has to run before the move empties the argument.
RtcpApplicationLayerFeedbackPacket::RtcpApplicationLayerFeedbackPacket(
    const RtcpPayloadSpecificFeedbackPacketHeader& header,
    std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformation> fci)
    : header_(header), applicationLayerFci_(fci.get()), fci_(std::move(fci)), mediaSsrc_(header.mediaSsrc) {}

void RtcpApplicationLayerFeedbackPacket::Print(std::ostream* stream) const {
    *stream << "RtcpApplicationLayerFeedbackPacket[" << header_ << ", FCI[";
    fci_->Print(stream);
    *stream << "]]";
}

bool RtcpApplicationLayerFeedbackPacket::VerifyValid(std::ostringstream* errors) const {
    return RtcpParsingUtilities::VerifyFeedbackPacket(*fci_, header_.header.length, GetSize(), errors);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
