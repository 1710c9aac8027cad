#pragma once

#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds goodbye packets to send. Never fails; more than 31 SSRCs or a reason longer than 255
// octets give a packet the writer refuses.
class RtcpGoodbyePacketBuilder {
public:
    RtcpGoodbyePacketBuilder& WithSsrcs(const std::vector<rtp::parsing::RtpSsrc>& ssrcs) {
        ssrcs_.insert(ssrcs_.end(), ssrcs.begin(), ssrcs.end());
        return *this;
    }
    RtcpGoodbyePacketBuilder& WithReason(const std::string& reason) {
        reason_ = reason;
        return *this;
    }
    // A new packet on every call; the builder is left as it was.
    std::shared_ptr<RtcpGoodbyePacket> Build() const {
        return std::make_shared<RtcpGoodbyePacket>(
            RtcpGoodbyePacketContent(ssrcs_, static_cast<uint8_t>(reason_.size() % 256), reason_));
    }

private:
    std::vector<rtp::parsing::RtpSsrc> ssrcs_;
    std::string reason_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
