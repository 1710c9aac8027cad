#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an fmtp line: the parameters of one payload type as one uninterpreted text. The key
// is the payload type.
class SdpFormatParameterAttributeValue final : public ISdpAttributeValue {
public:
    SdpFormatParameterAttributeValue(SdpRtpPayloadType payloadType, std::string formatSpecificParameters);

    SdpRtpPayloadType GetPayloadType() const { return payloadType_; }
    const std::string& GetFormatSpecificParameters() const { return formatSpecificParameters_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kFmtp; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpRtpPayloadType payloadType_;
    const std::string formatSpecificParameters_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
