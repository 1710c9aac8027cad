#pragma once

#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

// An SSRC of a stream and the index of its media description.
struct SsrcAndMediaIndex {
    rtp::parsing::RtpSsrc ssrc;
    uint64_t mediaIndex = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const SsrcAndMediaIndex& entry) {
    return stream << "Ssrc=" << entry.ssrc.GetValue() << ", MediaIndexInSdp=" << entry.mediaIndex;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
