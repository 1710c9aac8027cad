#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// The direction statistics are kept for.
enum class StatisticsType : uint8_t {
    Incoming = 0,
    Outgoing = 1,
};

inline std::ostream& operator<<(std::ostream& stream, StatisticsType type) {
    switch (type) {
        case StatisticsType::Incoming:
            return stream << "Incoming";
        case StatisticsType::Outgoing:
            return stream << "Outgoing";
    }
    return stream << "[Unknown tavrin::protocol::rtp::StatisticsType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
