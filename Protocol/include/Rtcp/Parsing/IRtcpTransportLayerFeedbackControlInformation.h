#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/Parsing/RtcpTransportLayerFeedbackMessageType.h"

#include <cstddef>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// What follows the media SSRC of a transport-layer feedback packet; never changed once read or built.
class IRtcpTransportLayerFeedbackControlInformation : public system::IPrintable {
public:
    virtual RtcpTransportLayerFeedbackMessageType GetFeedbackMessageType() const = 0;
    // Its size on the wire.
    virtual size_t GetSize() const = 0;
    // As IRtcpPacket::VerifyValid: a null stream asks for the verdict alone.
    virtual bool VerifyValid(std::ostringstream* errors) const = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
