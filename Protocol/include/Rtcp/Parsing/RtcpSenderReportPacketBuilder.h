#pragma once

#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"

#include <memory>

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Builds sender reports to send: version 2, no padding, no extension.
class RtcpSenderReportPacketBuilder {
public:
    RtcpSenderReportPacketBuilder& WithSenderSsrc(const RtcpSenderSsrc& senderSsrc) {
        senderSsrc_ = senderSsrc;
        return *this;
    }
    RtcpSenderReportPacketBuilder& WithSenderInfo(const SenderInfo& senderInfo) {
        senderInfo_ = senderInfo;
        return *this;
    }
    RtcpSenderReportPacketBuilder& AddReportBlock(const std::shared_ptr<RtcpReportPacketReportBlock>& block) {
        reportBlocks_.push_back(block);
        return *this;
    }
    // A new packet on every call; the builder is left as it was.
    std::shared_ptr<RtcpSenderReportPacket> Build() const;

private:
    RtcpSenderSsrc senderSsrc_;
    SenderInfo senderInfo_;
    std::vector<std::shared_ptr<RtcpReportPacketReportBlock>> reportBlocks_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
