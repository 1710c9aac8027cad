#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The identifier of an extmap line: the local number of an RTP header extension.
using HeaderExtensionElementId = uint32_t;

// The RTP header extensions the system knows. The number doubles as the extmap id of the
// descriptions that the system writes.
enum class HeaderExtensionElementDataType : uint32_t {
    kAudioLevel = 1,
    kTransmissionTimeOffset = 2,
    kAbsoluteSendTime = 3,
    kVideoOrientation = 4,
    kPlayoutDelay = 5,
    kWithoutSdpUri = 6,
    kOriSeq = 7,
    kExtMarker = 8,
};

inline std::ostream& operator<<(std::ostream& stream, HeaderExtensionElementDataType type) {
    return stream << static_cast<uint32_t>(type);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
