#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcGroupAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an ssrc-group line. The key is the semantics and the set of SSRCs.
class SdpSsrcGroupAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpSsrcGroupAttributeValue(SdpSsrcGroupAttributeValueContent content) : content_(std::move(content)) {}

    const SdpSsrcGroupAttributeValueContent& GetContent() const { return content_; }

    // -1, 0 or 1: by the distinct SSRCs in ascending order, then by their number.
    int CompareSsrcIds(const SdpSsrcGroupAttributeValueContent& other) const;

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kSsrcGroup; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpSsrcGroupAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
