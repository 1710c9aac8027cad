#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Why a bit rate was chosen.
enum class BitRateSource : uint32_t {
    None = 0,
    Override = 1,
    Tmmbr = 2,
    AvailableBandwidth = 3,
};

inline std::ostream& operator<<(std::ostream& stream, BitRateSource source) {
    switch (source) {
        case BitRateSource::None:
            return stream << "None";
        case BitRateSource::Override:
            return stream << "Override";
        case BitRateSource::Tmmbr:
            return stream << "Tmmbr";
        case BitRateSource::AvailableBandwidth:
            return stream << "AvailableBandwidth";
    }
    return stream << "[Unknown tavrin::protocol::bitrate::BitRateSource=" << static_cast<uint32_t>(source) << "]";
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
