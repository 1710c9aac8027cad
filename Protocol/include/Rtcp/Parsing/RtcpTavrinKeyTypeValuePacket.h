/*
 * Joins an APP header to a shared, read-only key-type-value payload and answers the general packet
 * queries from the two. Construction stores both as given and compares nothing, so a header that
 * disagrees with its payload can exist until VerifyValid is asked. Neither part can be replaced
 * afterwards.
 */
#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpApplicationDefinedPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValueData.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The system's own APP packet: name "TVRN", subtype 0, a key-type-value payload.
class RtcpTavrinKeyTypeValuePacket final : public IRtcpApplicationDefinedPacket {
public:
    static constexpr std::array<char, 4> kName{{'T', 'V', 'R', 'N'}};
    static constexpr unsigned char kSubtype = 0;
    // Three 32-bit words come before the payload: the common RTCP header, the SSRC and the
    // four-character name.
    static constexpr size_t kFixedLength = 12;

    RtcpTavrinKeyTypeValuePacket(const RtcpApplicationDefinedPacketHeader& header,
                                 std::shared_ptr<const RtcpTavrinKeyTypeValueData> data)
        : header_(header), data_(std::move(data)) {}

    void Print(std::ostream* stream) const override;
    RtcpHeader GetRtcpHeader() const override { return header_.rtcpHeader; }
    RtcpPayloadType GetPayloadType() const override { return RtcpPayloadType::kApplicationDefined; }
    RtcpMediaSsrcs GetMediaSsrcs() const override { return {}; }
    // Takes the size from the payload, not from the header's length field, and needs a non-null
    // payload. One Bool block with a one-byte key takes 3 + 1 + 1 = 5 bytes, padded to 8, so the
    // packet is 20.
    size_t GetSize() const override { return kFixedLength + data_->GetSize(); }
    // The payload valid, the length field matching it, the name TVRN and the subtype 0.
    bool VerifyValid(std::ostringstream* errors) const override;

    RtcpApplicationDefinedPacketHeader GetApplicationDefinedPacketHeader() const override { return header_; }
    unsigned char GetSubtype() const override { return header_.rtcpHeader.GetPacketTypeSpecificInformation(); }
    std::array<char, 4> GetName() const override { return header_.name; }
    const std::shared_ptr<const RtcpTavrinKeyTypeValueData>& GetApplicationDependentData() const { return data_; }

private:
    const RtcpApplicationDefinedPacketHeader header_;
    const std::shared_ptr<const RtcpTavrinKeyTypeValueData> data_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
