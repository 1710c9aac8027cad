/*
 * Holds the parsed command and addresses of an IP address rule line, fixed at construction, and
 * answers the questions the attribute interface asks about level and key.
 */
#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpXIpAddressRulesAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an x-ip-address-rules line: "allow 192.0.2.1;192.0.2.2". Session level only; the key
// is the class alone.
class SdpXIpAddressRulesAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpXIpAddressRulesAttributeValue(SdpXIpAddressRulesAttributeValueContent content)
        : content_(std::move(content)) {}

    const SdpXIpAddressRulesAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kXIpAddressRules; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return false; }
    bool KeyEquals(const ISdpAttributeValue& other) const override {
        return dynamic_cast<const SdpXIpAddressRulesAttributeValue*>(&other) != nullptr;
    }
    // Any two instances have equal keys, so they must share one hash; a hash of the addresses
    // would break that.
    std::size_t KeyHash() const override { return 0; }

private:
    // Being const, it cannot change behind a reference from GetContent, which stays valid while
    // this object lives.
    const SdpXIpAddressRulesAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
