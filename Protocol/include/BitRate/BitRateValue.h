#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace bitrate {

// A decided bit rate and when it was decided (steady clock).
struct BitRateValue {
    std::chrono::microseconds Timestamp{0};
    uint64_t BitsPerSecond = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const BitRateValue& value) {
    return stream << "BitRateValue[Timestamp=@" << value.Timestamp.count()
                  << "us, BitsPerSecond=" << value.BitsPerSecond << "]";
}

inline std::ostream& operator<<(std::ostream& stream, const std::optional<BitRateValue>& value) {
    if (!value) {
        return stream << "N/A";
    }
    return stream << *value;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
