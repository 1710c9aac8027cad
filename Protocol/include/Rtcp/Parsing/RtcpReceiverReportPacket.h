#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReportPacketReportBlock.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpReceiverReportPacketContent {
    RtcpHeader header;
    RtcpSenderSsrc senderSsrc;
    std::vector<std::shared_ptr<RtcpReportPacketReportBlock>> reportBlocks;
    // The profile-specific extension after the blocks; shares the received storage.
    memory::Buffer2 extension;
};

// A receiver report (RFC 3550 section 6.4.2): up to 31 report blocks and an
// optional profile-specific extension. The media SSRCs are the blocks' media SSRCs.
class RtcpReceiverReportPacket final : public IRtcpPacket {
public:
    static constexpr size_t kFixedLength = 8;
    static constexpr size_t kMaximumReportBlocks = 31;

    explicit RtcpReceiverReportPacket(RtcpReceiverReportPacketContent&& content);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return content_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kReceiverReport; }
    const std::vector<rtp::parsing::RtpSsrc>& GetMediaSsrcs() const override { return mediaSsrcs_; }
    size_t GetSize() const override;
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpSenderSsrc& GetSenderSsrc() const { return content_.senderSsrc; }
    const std::vector<std::shared_ptr<RtcpReportPacketReportBlock>>& GetReportBlocks() const {
        return content_.reportBlocks;
    }
    const memory::Buffer2& GetExtension() const { return content_.extension; }

private:
    const RtcpReceiverReportPacketContent content_;
    const std::vector<rtp::parsing::RtpSsrc> mediaSsrcs_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
