#pragma once

#include <chrono>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace bitrate {

class IBandwidthCalculator {
public:
    virtual ~IBandwidthCalculator() = default;
    // UINT64_MAX stands for unlimited.
    virtual uint64_t CalculateAvailableBandwidth(const std::chrono::microseconds& roundTripTime,
                                                 double lossRate) const = 0;
    virtual uint64_t GetMaxAvailableBandwidth() const = 0;
};

// One receiver's available bandwidth from the steady-state TCP throughput model, 11936 bits /
// (round-trip time x sqrt(loss)), less a reserve, of which a percentage counts.
class BandwidthCalculator : public IBandwidthCalculator {
public:
    BandwidthCalculator(uint32_t reservedBitRate, uint64_t targetBandwidthUtilizationPercentage)
        : reservedBitRate_(reservedBitRate),
          targetBandwidthUtilizationPercentage_(targetBandwidthUtilizationPercentage) {}

    // Unlimited without loss or without a round-trip time; a loss rate outside [0, 1] is reported
    // and used as it is.
    uint64_t CalculateAvailableBandwidth(const std::chrono::microseconds& roundTripTime,
                                         double lossRate) const override;
    uint64_t GetMaxAvailableBandwidth() const override { return UINT64_MAX; }

private:
    const uint32_t reservedBitRate_;
    const uint64_t targetBandwidthUtilizationPercentage_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
