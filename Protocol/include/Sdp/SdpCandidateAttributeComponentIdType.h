#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The ICE component of a candidate; any number other than 1 and 2 is kUnknown.
enum class SdpCandidateAttributeComponentIdType : uint16_t {
    kRtp = 1,
    kRtcp = 2,
    kUnknown = 257,
};

inline std::ostream& operator<<(std::ostream& stream, SdpCandidateAttributeComponentIdType value) {
    return stream << static_cast<unsigned>(value);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
