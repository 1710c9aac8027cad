#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunk.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpSourceDescriptionPacketContent {
    RtcpSourceDescriptionPacketContent() = default;
    // Computes the header: version 2, no padding, source count and length from the chunks.
    explicit RtcpSourceDescriptionPacketContent(std::vector<std::shared_ptr<RtcpSourceDescriptionChunk>> chunks);

    RtcpHeader header;
    std::vector<std::shared_ptr<RtcpSourceDescriptionChunk>> chunks;
};

// A source description packet (RFC 3550 section 6.5): up to 31 chunks. The media SSRCs are the
// chunks' SSRCs.
class RtcpSourceDescriptionPacket final : public IRtcpPacket {
public:
    static constexpr size_t kMaximumChunks = 31;

    explicit RtcpSourceDescriptionPacket(RtcpSourceDescriptionPacketContent&& content);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return content_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kSourceDescription; }
    const std::vector<rtp::parsing::RtpSsrc>& GetMediaSsrcs() const override { return mediaSsrcs_; }
    size_t GetSize() const override;
    bool VerifyValid(std::ostringstream* errors) const override;

    const std::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>& GetSourceDescriptionChunks() const {
        return content_.chunks;
    }

private:
    const RtcpSourceDescriptionPacketContent content_;
    const std::vector<rtp::parsing::RtpSsrc> mediaSsrcs_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
