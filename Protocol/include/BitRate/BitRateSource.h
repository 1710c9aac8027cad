/*
 * Tags a bit-rate decision with its cause and turns that tag into text. A strategy may rewrite the
 * tag through its source pointer along with the proposed rate, and HandleBitRateChange receives it
 * beside the accepted rate. The printer keeps no state and returns the stream it was given, so
 * calls can be chained.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Why a bit rate was chosen. 4 and 5 are unused.
enum class BitRateSource : uint32_t {
    // Zero, so a value-initialised source reads as None.
    None = 0,
    Tmmbr = 1,
    AvailableBandwidth = 2,
    ExcessiveRoundTripTime = 3,
    AboveAverageRoundTripTime = 6,
    BitRateIncreaseLimit = 7,
    MaximumBitRateLimit = 8,
    HighRoundTripTime = 9,
    ElevatedRoundTripTime = 10,
    BitRateRealTimeCapacity = 11,
    Override = 12,
    BitRateThresholdSwitching = 13,
};

inline std::ostream& operator<<(std::ostream& stream, BitRateSource value) {
    // There is no default case, so a compiler that checks enum switches can report a new
    // enumerator that has no name here.
    switch (value) {
        case BitRateSource::None:
            return stream << "None";
        case BitRateSource::Tmmbr:
            return stream << "Tmmbr";
        case BitRateSource::AvailableBandwidth:
            return stream << "AvailableBandwidth";
        case BitRateSource::ExcessiveRoundTripTime:
            return stream << "ExcessiveRoundTripTime";
        case BitRateSource::AboveAverageRoundTripTime:
            return stream << "AboveAverageRoundTripTime";
        case BitRateSource::BitRateIncreaseLimit:
            return stream << "BitRateIncreaseLimit";
        case BitRateSource::MaximumBitRateLimit:
            return stream << "MaximumBitRateLimit";
        case BitRateSource::HighRoundTripTime:
            return stream << "HighRoundTripTime";
        case BitRateSource::ElevatedRoundTripTime:
            return stream << "ElevatedRoundTripTime";
        case BitRateSource::BitRateRealTimeCapacity:
            return stream << "BitRateRealTimeCapacity";
        case BitRateSource::Override:
            return stream << "Override";
        case BitRateSource::BitRateThresholdSwitching:
            return stream << "BitRateThresholdSwitching";
    }
    // Reached by a number without an enumerator, which the fixed uint32_t type allows: 4 gives a
    // text ending in "=4]". A scoped enum does not convert to an integer by itself, hence the
    // cast.
    return stream << "[Unknown tavrin::protocol::bitrate::BitRateSource=" << static_cast<uint32_t>(value) << "]";
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
