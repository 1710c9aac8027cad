#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Whether a rate regulator passes payloads as they come or paces them by their time stamps.
enum class RateRegulatorPlayoutTiming : uint8_t {
    kImmediate = 0,
    kTimestamp = 1,
};

inline std::ostream& operator<<(std::ostream& stream, RateRegulatorPlayoutTiming value) {
    switch (value) {
        case RateRegulatorPlayoutTiming::kImmediate:
            return stream << "immediate";
        case RateRegulatorPlayoutTiming::kTimestamp:
            return stream << "timestamp";
    }
    return stream << "[Unknown tavrin::media::stream::exporting::RateRegulatorPlayoutTiming="
                  << static_cast<int64_t>(value) << "]";
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
