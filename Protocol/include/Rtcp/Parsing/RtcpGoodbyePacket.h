#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"

#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpGoodbyePacketContent {
    RtcpGoodbyePacketContent() = default;
    // Computes the header: version 2, no padding, source count and length from the SSRCs and reason.
    RtcpGoodbyePacketContent(const std::vector<rtp::parsing::RtpSsrc>& ssrcs, uint8_t reasonLength,
                             const std::string& reason);
    // The list of SSRCs takes its storage from the resource.
    explicit RtcpGoodbyePacketContent(std::pmr::memory_resource* resource) : ssrcs(resource) {}
    // As read with the header alone: no list, no reason.
    explicit RtcpGoodbyePacketContent(const RtcpHeader& readHeader) : header(readHeader) {}

    RtcpHeader header;
    std::pmr::vector<rtp::parsing::RtpSsrc> ssrcs;
    uint8_t reasonLength = 0;
    std::string reason;
};

// A goodbye packet (RFC 3550 section 6.6): up to 31 leaving sources and an optional reason, padded
// with zero octets to a 32-bit boundary.
class RtcpGoodbyePacket final : public IRtcpPacket {
public:
    static constexpr size_t kMaximumSsrcs = 31;
    static constexpr size_t kMaximumReasonLength = 255;

    explicit RtcpGoodbyePacket(RtcpGoodbyePacketContent&& content);
    // As read from a packet of one source, the usual one: the content without a list, and that source,
    // kept here.
    RtcpGoodbyePacket(RtcpGoodbyePacketContent&& content, rtp::parsing::RtpSsrc singleSsrc);
    // As read from a packet of one source and no reason: the header and that source.
    RtcpGoodbyePacket(const RtcpHeader& header, rtp::parsing::RtpSsrc singleSsrc);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return content_.header; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kGoodbye; }
    RtcpMediaSsrcs GetMediaSsrcs() const override {
        return content_.ssrcs.empty() ? RtcpMediaSsrcs(&singleSsrc_, singleCount_)
                                      : RtcpMediaSsrcs(content_.ssrcs.data(), content_.ssrcs.size());
    }
    size_t GetSize() const override;
    bool VerifyValid(std::ostringstream* errors) const override;

    const std::string& GetReason() const { return content_.reason; }
    uint8_t GetReasonLength() const { return content_.reasonLength; }

private:
    const RtcpGoodbyePacketContent content_;
    // The source of a packet read with one (count 1) and an empty list; count 0 otherwise.
    const rtp::parsing::RtpSsrc singleSsrc_;
    const uint8_t singleCount_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
