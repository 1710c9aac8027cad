#pragma once

#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"

#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds receiver reports to send: version 2, no padding, no extension, the sender SSRC required.
class RtcpReceiverReportPacketBuilder {
public:
    RtcpReceiverReportPacketBuilder& WithSenderSsrc(const RtcpSenderSsrc& senderSsrc) {
        senderSsrc_ = senderSsrc;
        return *this;
    }

    RtcpReceiverReportPacketBuilder& AddReportBlock(const std::shared_ptr<RtcpReportPacketReportBlock>& block) {
        reportBlocks_.push_back(block);
        return *this;
    }
    // A new packet on every call; the builder is left as it was.
    std::shared_ptr<RtcpReceiverReportPacket> Build() const;

private:
    std::optional<RtcpSenderSsrc> senderSsrc_;
    std::vector<std::shared_ptr<RtcpReportPacketReportBlock>> reportBlocks_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
