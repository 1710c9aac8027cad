#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReportPacketReportBlock.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtcp/Parsing/SenderInfo.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpSenderReportPacketContent {
    RtcpHeader header;
    RtcpSenderSsrc senderSsrc;
    SenderInfo senderInfo;
    std::vector<std::shared_ptr<RtcpReportPacketReportBlock>> reportBlocks;
    // The profile-specific extension after the blocks; shares the received storage.
    memory::Buffer2 extension;
};

// A sender report (RFC 3550 section 6.4.1): sender info and up to 31 report blocks and an
// optional profile-specific extension. The media SSRCs are the sender SSRC.
class RtcpSenderReportPacket final : public IRtcpPacket {
public:
    static constexpr size_t kFixedLength = 28;
    static constexpr size_t kMaximumReportBlocks = 31;

    explicit RtcpSenderReportPacket(RtcpSenderReportPacketContent&& content);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return content_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kSenderReport; }
    const std::vector<rtp::parsing::RtpSsrc>& GetMediaSsrcs() const override { return mediaSsrcs_; }
    size_t GetSize() const override;
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpSenderSsrc& GetSenderSsrc() const { return content_.senderSsrc; }
    const SenderInfo& GetSenderInfo() const { return content_.senderInfo; }
    const std::vector<std::shared_ptr<RtcpReportPacketReportBlock>>& GetReportBlocks() const {
        return content_.reportBlocks;
    }
    const memory::Buffer2& GetExtension() const { return content_.extension; }

private:
    const RtcpSenderReportPacketContent content_;
    const std::vector<rtp::parsing::RtpSsrc> mediaSsrcs_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
