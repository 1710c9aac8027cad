#pragma once

#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpBandwidthType.h"
#include "Protocol/Sdp/SdpStringEnum.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// A b= line: a bandwidth modifier and its number (kilobits per second for AS, bits per second for
// TIAS). The key is the modifier.
class SdpBandwidthLineValue final : public ISdpLineValue {
public:
    SdpBandwidthLineValue(const SdpStringEnum<SdpBandwidthType>& bandwidthType, uint32_t bandwidth)
        : bandwidthType_(bandwidthType), bandwidth_(bandwidth) {}

    const SdpStringEnum<SdpBandwidthType>& GetBandwidthType() const { return bandwidthType_; }
    uint64_t GetBandwidth() const { return bandwidth_; }

    void Print(std::ostream* stream) const override;
    SdpLineValueType GetType() const override { return SdpLineValueType::kBandwidthInformation; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpLineValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpStringEnum<SdpBandwidthType> bandwidthType_;
    const uint64_t bandwidth_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
