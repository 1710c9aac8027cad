#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReportPacketReportBlock.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtcp/Parsing/SenderInfo.h"

#include <memory>
#include <memory_resource>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpSenderReportPacketContent {
    RtcpSenderReportPacketContent() = default;
    // The list of blocks takes its storage from the resource.
    explicit RtcpSenderReportPacketContent(std::pmr::memory_resource* resource) : reportBlocks(resource) {}
    // As read: the blocks kept, the extension made in place sharing the viewed storage.
    RtcpSenderReportPacketContent(const RtcpHeader& readHeader, const RtcpSenderSsrc& readSenderSsrc,
                                  const SenderInfo& readSenderInfo,
                                  std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>&& readReportBlocks,
                                  const memory::Buffer2View<const uint8_t*>& readExtension);

    RtcpHeader header;
    RtcpSenderSsrc senderSsrc;
    SenderInfo senderInfo;
    std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>> reportBlocks;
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
    // As read, its content made in place (see the content's constructor).
    RtcpSenderReportPacket(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc, const SenderInfo& senderInfo,
                           std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>&& reportBlocks,
                           const memory::Buffer2View<const uint8_t*>& extension);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return content_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kSenderReport; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {&mediaSsrc_, 1}; }
    size_t GetSize() const override;
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpSenderSsrc& GetSenderSsrc() const { return content_.senderSsrc; }
    const SenderInfo& GetSenderInfo() const { return content_.senderInfo; }
    const std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>& GetReportBlocks() const {
        return content_.reportBlocks;
    }
    const memory::Buffer2& GetExtension() const { return content_.extension; }

private:
    const RtcpSenderReportPacketContent content_;
    const rtp::parsing::RtpSsrc mediaSsrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
