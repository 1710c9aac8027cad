#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace network {

// Which way traffic flows, as seen from this host.
enum class TrafficDirection : uint8_t {
    kIncoming = 0,
    kOutgoing = 1,
};

inline std::ostream& operator<<(std::ostream& stream, TrafficDirection direction) {
    switch (direction) {
        case TrafficDirection::kIncoming:
            return stream << "<";
        case TrafficDirection::kOutgoing:
            return stream << ">";
    }
    return stream << "[Unknown tavrin::network::TrafficDirection=" << static_cast<unsigned>(direction) << "]";
}

}  // namespace network
}  // namespace tavrin
