#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpApplicationDefinedPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpApplicationDefinedPacketContent {
    RtcpApplicationDefinedPacketHeader header;
    // The data after the name, to the end of the packet; shares the received storage.
    memory::Buffer2 data;
};

// An application-defined packet whose data is kept as opaque bytes and written back unchanged.
class RtcpUnknownApplicationDefinedPacket final : public IRtcpApplicationDefinedPacket {
public:
    static constexpr size_t kFixedLength = 12;

    explicit RtcpUnknownApplicationDefinedPacket(RtcpApplicationDefinedPacketContent&& content);
    // The data made in place, sharing the viewed storage.
    RtcpUnknownApplicationDefinedPacket(const RtcpApplicationDefinedPacketHeader& header,
                                        const memory::Buffer2View<const uint8_t*>& data);

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return content_.header.rtcpHeader; }
    RtcpPayloadType GetPayloadType() const override { return content_.header.rtcpHeader.payloadType; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {}; }
    size_t GetSize() const override { return kFixedLength + content_.data.GetTotalSize(); }
    bool VerifyValid(std::ostringstream* errors) const override;

    RtcpApplicationDefinedPacketHeader GetApplicationDefinedPacketHeader() const override { return content_.header; }
    unsigned char GetSubtype() const override { return content_.header.rtcpHeader.GetPacketTypeSpecificInformation(); }
    std::array<char, 4> GetName() const override { return content_.header.name; }
    const memory::Buffer2& GetApplicationDependentData() const { return content_.data; }

private:
    const RtcpApplicationDefinedPacketContent content_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
