#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/SdpSsrcAttributeValueType.h"

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an ssrc line: one source attribute of one RTP source. The key is the SSRC and the
// attribute.
class SdpSsrcAttributeValue final : public ISdpAttributeValue {
public:
    SdpSsrcAttributeValue(SdpMediaSsrc ssrc, SdpSsrcAttributeValueType attribute, boost::optional<std::string> value);
    // A source attribute whose name is none of the four known ones: the name is kept, so that the
    // line is written back as it came and two such names stay two lines.
    SdpSsrcAttributeValue(SdpMediaSsrc ssrc, std::string unknownAttributeName, boost::optional<std::string> value);

    SdpMediaSsrc GetSsrc() const { return ssrc_; }
    SdpSsrcAttributeValueType GetAttribute() const { return attribute_; }
    const boost::optional<std::string>& GetValue() const { return value_; }
    // The name of an unknown source attribute as read; absent for the four known ones.
    const boost::optional<std::string>& GetUnknownAttributeName() const { return unknownAttributeName_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kSsrc; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpMediaSsrc ssrc_;
    const SdpSsrcAttributeValueType attribute_;
    const boost::optional<std::string> value_;
    const boost::optional<std::string> unknownAttributeName_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
