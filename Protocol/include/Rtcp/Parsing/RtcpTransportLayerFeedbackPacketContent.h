#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpTransportLayerFeedbackPacketHeader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// What a transport-layer feedback packet is made of: its 12 fixed bytes and its control information.
struct RtcpTransportLayerFeedbackPacketContent {
    RtcpTransportLayerFeedbackPacketHeader header;
    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation> fci;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
