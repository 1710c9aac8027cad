#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket::
    RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket(
        const RtcpTransportLayerFeedbackPacketHeader& header,
        std::shared_ptr<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification> notification)
    : header_(header), notification_(std::move(notification)), mediaSsrc_(header.mediaSsrc) {}

void RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket::Print(std::ostream* stream) const {
    *stream << "RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket[" << header_ << ", FCI[";
    notification_->Print(stream);
    *stream << "]]";
}

bool RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket::VerifyValid(std::ostringstream* errors) const {
    std::vector<std::string> found;
    if (!notification_->VerifyValid(nullptr)) {
        std::ostringstream fci;
        notification_->VerifyValid(&fci);
        found.push_back(fci.str());
    }
    const size_t size = GetSize();
    if (size > 262144 || header_.header.length != RtcpParsingUtilities::CalculateRtcpLengthFieldFromNumBytes(size)) {
        found.push_back(
            "The length field must be consistent with the actual length of the packet. Length field contains [" +
            std::to_string(header_.header.length) + "]. Calculated length - 1 is [" + std::to_string(size / 4 - 1) +
            "]");
    }
    if (found.empty()) {
        return true;
    }
    if (errors != nullptr) {
        RtcpParsingUtilities::BuildErrorMessage(found, errors);
    }
    return false;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
