#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace bitrate {

// A temporary override of the publisher's bit rate; no value ends the override.
struct BitRateOverride {
    boost::optional<uint64_t> BitsPerSecond;
};

inline bool operator==(const BitRateOverride& a, const BitRateOverride& b) {
    return a.BitsPerSecond == b.BitsPerSecond;
}

inline std::ostream& operator<<(std::ostream& stream, const BitRateOverride& override) {
    stream << "BitRateOverride[BitsPerSecond=";
    if (override.BitsPerSecond) {
        stream << *override.BitsPerSecond;
    } else {
        stream << "N/A";
    }
    return stream << "]";
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
