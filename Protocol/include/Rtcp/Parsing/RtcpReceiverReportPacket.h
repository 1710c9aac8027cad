#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReportPacketReportBlock.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"

#include <memory>
#include <memory_resource>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpReceiverReportPacketContent {
    RtcpReceiverReportPacketContent() = default;
    // The list of blocks takes its storage from the resource.
    explicit RtcpReceiverReportPacketContent(std::pmr::memory_resource* resource) : reportBlocks(resource) {}
    // As read: the blocks kept, the extension made in place sharing the viewed storage.
    RtcpReceiverReportPacketContent(const RtcpHeader& readHeader, const RtcpSenderSsrc& readSenderSsrc,
                                    std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>&& readReportBlocks,
                                    const memory::Buffer2View<const uint8_t*>& readExtension);

    RtcpHeader header;
    RtcpSenderSsrc senderSsrc;
    std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>> reportBlocks;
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
    // As read, its content made in place (see the content's constructor).
    RtcpReceiverReportPacket(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                             std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>&& reportBlocks,
                             const memory::Buffer2View<const uint8_t*>& extension);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return content_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kReceiverReport; }
    RtcpMediaSsrcs GetMediaSsrcs() const override {
        return mediaSsrcs_.empty() ? RtcpMediaSsrcs(&singleMediaSsrc_, content_.reportBlocks.size())
                                   : RtcpMediaSsrcs(mediaSsrcs_.data(), mediaSsrcs_.size());
    }
    size_t GetSize() const override;
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpSenderSsrc& GetSenderSsrc() const { return content_.senderSsrc; }
    const std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>& GetReportBlocks() const {
        return content_.reportBlocks;
    }
    const memory::Buffer2& GetExtension() const { return content_.extension; }

private:
    const RtcpReceiverReportPacketContent content_;
    // The media SSRC of a report of one block, the usual one, kept here without a list of its own.
    const rtp::parsing::RtpSsrc singleMediaSsrc_;
    // Those of two blocks or more, in the storage of the blocks' list; empty otherwise.
    const std::pmr::vector<rtp::parsing::RtpSsrc> mediaSsrcs_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
