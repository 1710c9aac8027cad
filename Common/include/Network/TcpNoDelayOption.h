#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace network {

// Whether Nagle's algorithm is switched off on a TCP connection.
enum class TcpNoDelayOption : uint32_t {
    kOff = 0,
    kOn = 1,
};

inline std::ostream& operator<<(std::ostream& stream, TcpNoDelayOption option) {
    switch (option) {
        case TcpNoDelayOption::kOff:
            return stream << "Off";
        case TcpNoDelayOption::kOn:
            return stream << "On";
    }
    return stream << "[Unknown tavrin::network::TcpNoDelayOption=" << static_cast<uint32_t>(option) << "]";
}

}  // namespace network
}  // namespace tavrin
