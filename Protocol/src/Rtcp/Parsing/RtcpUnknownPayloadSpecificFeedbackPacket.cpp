/*
 * Joins a payload-specific feedback header with control information of an unknown format, and
 * leaves printing and checking of that part to the object itself and to VerifyFeedbackPacket.
 */
#include "Protocol/Rtcp/Parsing/RtcpUnknownPayloadSpecificFeedbackPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control information must not be null, as Print and VerifyValid dereference it unchecked.
RtcpUnknownPayloadSpecificFeedbackPacket::RtcpUnknownPayloadSpecificFeedbackPacket(
    const RtcpPayloadSpecificFeedbackPacketHeader& header,
    std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation> fci)
    : header_(header), fci_(std::move(fci)), mediaSsrc_(header.mediaSsrc) {}

void RtcpUnknownPayloadSpecificFeedbackPacket::Print(std::ostream* stream) const {
    *stream << "RtcpUnknownPayloadSpecificFeedbackPacket[" << header_ << ", FCI[";
    fci_->Print(stream);
    *stream << "]]";
}

bool RtcpUnknownPayloadSpecificFeedbackPacket::VerifyValid(std::ostringstream* errors) const {
    return RtcpParsingUtilities::VerifyFeedbackPacket(*fci_, header_.header.length, GetSize(), errors);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
