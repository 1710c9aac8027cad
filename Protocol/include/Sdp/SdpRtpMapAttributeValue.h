#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an rtpmap line: a payload type bound to an encoding name, a clock rate, optional
// encoding parameters and, through the name, a media protocol (undefined when the name names none).
// The key is the payload type.
class SdpRtpMapAttributeValue final : public ISdpAttributeValue {
public:
    SdpRtpMapAttributeValue(SdpRtpPayloadType payloadType, std::string encodingName, pipeline::MediaProtocol protocol,
                            uint32_t clockRate, boost::optional<uint32_t> encodingParameters);

    SdpRtpPayloadType GetPayloadType() const { return payloadType_; }
    const std::string& GetEncodingName() const { return encodingName_; }
    pipeline::MediaProtocol GetMediaProtocol() const { return protocol_; }
    uint32_t GetClockRate() const { return clockRate_; }
    const boost::optional<uint32_t>& GetEncodingParameters() const { return encodingParameters_; }

    // Every field but the media protocol equal, the encoding name byte for byte.
    bool Equals(const SdpRtpMapAttributeValue& other) const;

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kRtpMap; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpRtpPayloadType payloadType_;
    const std::string encodingName_;
    const pipeline::MediaProtocol protocol_;
    const uint32_t clockRate_;
    const boost::optional<uint32_t> encodingParameters_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
