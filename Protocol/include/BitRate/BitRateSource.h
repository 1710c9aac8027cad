#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Why a bit rate was chosen. 4 and 5 are unused.
enum class BitRateSource : uint32_t {
    kNone = 0,
    kTmmbr = 1,
    kAvailableBandwidth = 2,
    kExcessiveRoundTripTime = 3,
    kAboveAverageRoundTripTime = 6,
    kBitRateIncreaseLimit = 7,
    kMaximumBitRateLimit = 8,
    kHighRoundTripTime = 9,
    kElevatedRoundTripTime = 10,
    kBitRateRealTimeCapacity = 11,
    kOverride = 12,
    kBitRateThresholdSwitching = 13,
};

inline std::ostream& operator<<(std::ostream& stream, BitRateSource value) {
    switch (value) {
        case BitRateSource::kNone:
            return stream << "None";
        case BitRateSource::kTmmbr:
            return stream << "Tmmbr";
        case BitRateSource::kAvailableBandwidth:
            return stream << "AvailableBandwidth";
        case BitRateSource::kExcessiveRoundTripTime:
            return stream << "ExcessiveRoundTripTime";
        case BitRateSource::kAboveAverageRoundTripTime:
            return stream << "AboveAverageRoundTripTime";
        case BitRateSource::kBitRateIncreaseLimit:
            return stream << "BitRateIncreaseLimit";
        case BitRateSource::kMaximumBitRateLimit:
            return stream << "MaximumBitRateLimit";
        case BitRateSource::kHighRoundTripTime:
            return stream << "HighRoundTripTime";
        case BitRateSource::kElevatedRoundTripTime:
            return stream << "ElevatedRoundTripTime";
        case BitRateSource::kBitRateRealTimeCapacity:
            return stream << "BitRateRealTimeCapacity";
        case BitRateSource::kOverride:
            return stream << "Override";
        case BitRateSource::kBitRateThresholdSwitching:
            return stream << "BitRateThresholdSwitching";
    }
    return stream << "[Unknown tavrin::protocol::bitrate::BitRateSource=" << static_cast<uint32_t>(value) << "]";
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
