#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTransportLayerFeedbackPacketHeader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A transport-layer feedback packet (RTPFB, RFC 4585 section 6.2) of a format with a class of its own.
class IRtcpTransportLayerFeedbackPacket : public IRtcpPacket {
public:
    virtual const RtcpTransportLayerFeedbackPacketHeader& GetTransportLayerFeedbackPacketHeader() const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
