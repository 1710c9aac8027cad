#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunk.h"

#include <memory>
#include <memory_resource>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpSourceDescriptionPacketContent {
    RtcpSourceDescriptionPacketContent() = default;
    // Computes the header: version 2, no padding, source count and length from the chunks.
    explicit RtcpSourceDescriptionPacketContent(const std::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>& chunks);
    // The list of chunks takes its storage from the resource.
    explicit RtcpSourceDescriptionPacketContent(std::pmr::memory_resource* resource) : chunks(resource) {}

    RtcpHeader header;
    std::pmr::vector<std::shared_ptr<RtcpSourceDescriptionChunk>> chunks;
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
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {mediaSsrcs_.data(), mediaSsrcs_.size()}; }
    size_t GetSize() const override { return size_; }
    bool VerifyValid(std::ostringstream* errors) const override;

    const std::pmr::vector<std::shared_ptr<RtcpSourceDescriptionChunk>>& GetSourceDescriptionChunks() const {
        return content_.chunks;
    }

private:
    const RtcpSourceDescriptionPacketContent content_;
    // In the storage of the chunks' list.
    const std::pmr::vector<rtp::parsing::RtpSsrc> mediaSsrcs_;
    // The chunks' sizes summed once: the packet never changes.
    const size_t size_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
