#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketHeader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A payload-specific feedback packet (PSFB, payload type 206): the 12 fixed bytes and the control
// information of its format. Its media SSRC list holds the header's media SSRC alone, and its size
// is 12 plus the control information's.
class IRtcpPayloadSpecificFeedbackPacket : public IRtcpPacket {
public:
    virtual const RtcpPayloadSpecificFeedbackPacketHeader& GetPayloadSpecificFeedbackPacketHeader() const = 0;
    virtual const std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>&
    GetPayloadSpecificFeedbackControlInformation() const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
