#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an x-leaky-bucket line: "100 5", the interval at which the bucket is forced to emit
// and how many packets it then emits. A count needs an interval. The key is the class alone.
class SdpXLeakyBucketAttributeValue final : public ISdpAttributeValue {
public:
    SdpXLeakyBucketAttributeValue(boost::optional<std::chrono::milliseconds> forcedEmissionInterval,
                                  boost::optional<uint64_t> forcedEmissionCount)
        : forcedEmissionInterval_(forcedEmissionInterval), forcedEmissionCount_(forcedEmissionCount) {}

    const boost::optional<std::chrono::milliseconds>& GetForcedEmissionInterval() const {
        return forcedEmissionInterval_;
    }
    const boost::optional<uint64_t>& GetForcedEmissionCount() const { return forcedEmissionCount_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kXLeakyBucket; }
    // Without an interval the line is the name alone.
    bool HasValue() const override { return forcedEmissionInterval_.has_value(); }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override {
        return dynamic_cast<const SdpXLeakyBucketAttributeValue*>(&other) != nullptr;
    }
    std::size_t KeyHash() const override { return 0; }

private:
    const boost::optional<std::chrono::milliseconds> forcedEmissionInterval_;
    const boost::optional<uint64_t> forcedEmissionCount_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
