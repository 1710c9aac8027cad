#pragma once

#include "Protocol/Sdp/SdpRtcpFeedbackType.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Protocol/Sdp/SdpStringEnum.h"

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an rtcp-fb line.
struct SdpRtcpFeedbackAttributeValueContent {
    // "*" or a decimal number, as read.
    std::string PayloadType;
    // The number; absent for "*".
    boost::optional<SdpRtpPayloadType> PayloadTypeNumber;
    SdpStringEnum<SdpRtcpFeedbackType> Value;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
