#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The SSRC after the common header of every packet type the system reads.
struct RtcpSenderSsrc {
    uint32_t ssrcIdentifier = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const RtcpSenderSsrc& ssrc) {
    return stream << "RtcpSenderSsrc[SsrcIdentifier=" << ssrc.ssrcIdentifier << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
