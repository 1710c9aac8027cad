/*
 * Models a feedback packet that is nothing but its header, so the control information is one
 * shared object and validity rests on the length field alone.
 */
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpPictureLossIndicationPacket::RtcpPictureLossIndicationPacket(const RtcpPayloadSpecificFeedbackPacketHeader& header)
    : header_(header), mediaSsrc_(header.mediaSsrc) {}

const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>&
RtcpPictureLossIndicationPacket::GetPayloadSpecificFeedbackControlInformation() const {
    // Held as a pointer to the interface type because the method returns a reference: converting
    // Get()'s result in the return statement would bind it to a temporary.
    static const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation> fci =
        RtcpPictureLossIndication::Get();
    return fci;
}

void RtcpPictureLossIndicationPacket::Print(std::ostream* stream) const {
    *stream << "RtcpPictureLossIndicationPacket[" << header_ << ", FCI[RtcpPictureLossIndication[]]]";
}

bool RtcpPictureLossIndicationPacket::VerifyValid(std::ostringstream* errors) const {
    // Twelve bytes are three words, and the field holds words minus one.
    if (header_.header.length == 2) {
        return true;
    }
    if (errors == nullptr) {
        return false;
    }
    *errors << "The length field must be consistent with the actual length of the packet. Length field contains ["
            << header_.header.length << "]. Calculated length - 1 is [2].";
    return false;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
