#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpXMultiBitRateParameters.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an x-mbr line: one layer of a multi-bit-rate stream, "0 bitrate=500000;index=0".
// Media level only; the key is the layer's key.
class SdpXMultiBitRateAttributeValue final : public ISdpAttributeValue {
public:
    SdpXMultiBitRateAttributeValue(uint64_t key, SdpXMultiBitRateParameters parameters)
        : key_(key), parameters_(std::move(parameters)) {}

    uint64_t GetKey() const { return key_; }
    const SdpXMultiBitRateParameters& GetParameters() const { return parameters_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kXMbr; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return false; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const uint64_t key_;
    const SdpXMultiBitRateParameters parameters_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
