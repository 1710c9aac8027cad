#pragma once

#include "Protocol/Sdp/ISdpGenericKeyValuePairAttributeValue.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/SdpXBitRateStrategyType.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an x-bitrate-strategy line: a bit-rate strategy and its settings. The key is the
// strategy (by enumerator, or by exact text when unknown), so a level holds one line per strategy.
class SdpXBitRateStrategyAttributeValue final
    : public ISdpGenericKeyValuePairAttributeValue<SdpStringEnum<SdpXBitRateStrategyType>, std::string> {
public:
    explicit SdpXBitRateStrategyAttributeValue(Content content) : content_(std::move(content)) {}

    const Content& GetContent() const override { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kXBitRateStrategy; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override { return content_.attributeKey.Hash(); }

private:
    const Content content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
