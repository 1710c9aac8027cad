#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {

// Where a remote candidate was learnt: from a message of an unknown address, or from a description.
enum class StunCandidateOrigin : uint16_t {
    kNetwork = 0,
    kApplication = 1,
};

inline std::ostream& operator<<(std::ostream& stream, StunCandidateOrigin origin) {
    switch (origin) {
        case StunCandidateOrigin::kNetwork:
            return stream << "kNetwork";
        case StunCandidateOrigin::kApplication:
            return stream << "kApplication";
    }
    return stream << "[Unknown tavrin::protocol::stun::StunCandidateOrigin=" << static_cast<unsigned>(origin) << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
