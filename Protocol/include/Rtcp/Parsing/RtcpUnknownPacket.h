#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpUnknownPacketContent {
    RtcpHeader header;
    RtcpSenderSsrc senderSsrc;
    // What follows the sender SSRC, to the end of the packet; shares the received storage.
    memory::Buffer2 unparsedData;
};

// A packet kept whole and unparsed: every type without a reader of its own (extended reports and
// unnamed types) and source descriptions and goodbyes with the padding flag. Written back byte for
// byte.
class RtcpUnknownPacket final : public IRtcpPacket {
public:
    explicit RtcpUnknownPacket(RtcpUnknownPacketContent&& content);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return content_.header; }
    RtcpPayloadType GetPayloadType() const override { return content_.header.payloadType; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {}; }
    size_t GetSize() const override { return 8 + content_.unparsedData.GetTotalSize(); }
    bool VerifyValid(std::ostringstream* errors) const override;

    const RtcpSenderSsrc& GetSenderSsrc() const { return content_.senderSsrc; }
    const memory::Buffer2& GetUnparsedData() const { return content_.unparsedData; }

private:
    const RtcpUnknownPacketContent content_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
