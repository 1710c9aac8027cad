#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {

// Whose ICE credentials: this side's or the peer's.
enum class StunLocalRemoteType : uint8_t {
    kLocal = 0,
    kRemote = 1,
};

inline std::ostream& operator<<(std::ostream& stream, StunLocalRemoteType type) {
    switch (type) {
        case StunLocalRemoteType::kLocal:
            return stream << "kLocal";
        case StunLocalRemoteType::kRemote:
            return stream << "kRemote";
    }
    return stream << "[Unknown tavrin::protocol::stun::StunLocalRemoteType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
