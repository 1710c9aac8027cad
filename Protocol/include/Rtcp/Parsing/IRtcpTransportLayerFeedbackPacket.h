#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpTransportLayerFeedbackPacketHeader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A transport-layer feedback packet (RTPFB, payload type 205, RFC 4585 section 6.2): the 12 fixed
// bytes and the control information of its format. Its media SSRC list holds the header's media SSRC
// alone, and its size is 12 plus the control information's.
class IRtcpTransportLayerFeedbackPacket : public IRtcpPacket {
public:
    virtual const RtcpTransportLayerFeedbackPacketHeader& GetTransportLayerFeedbackPacketHeader() const = 0;
    virtual std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation> GetFeedbackControlInformation()
        const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
