#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketHeader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the control information of one payload-specific feedback format. The view holds exactly
// the bytes the length field gives after the media SSRC. False, with a detail line, for bytes the
// format cannot hold; the out-parameter is then untouched.
class IRtcpPayloadSpecificFeedbackControlInformationReader {
public:
    virtual ~IRtcpPayloadSpecificFeedbackControlInformationReader() = default;
    virtual bool TryRead(const RtcpPayloadSpecificFeedbackPacketHeader& header,
                         const memory::Buffer2View<const uint8_t*>& view,
                         std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>* fci) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
