#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketHeader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// What a payload-specific feedback packet is made of: its 12 fixed bytes and its control information.
struct RtcpPayloadSpecificFeedbackPacketContent {
    RtcpPayloadSpecificFeedbackPacketHeader header;
    std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation> fci;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
