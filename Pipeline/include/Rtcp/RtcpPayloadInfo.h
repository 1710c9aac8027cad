#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace rtcp {

// The type code and framing sizes of an RTCP or SRTCP payload.
struct RtcpPayloadInfo {
    uint64_t type = 0;
    uint32_t headerSizeInBytes = 0;
    uint32_t footerSizeInBytes = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const RtcpPayloadInfo& info) {
    return stream << "RtcpPayloadInfo[Type=" << info.type << ", HeaderSizeInBytes=" << info.headerSizeInBytes
                  << ", FooterSizeInBytes=" << info.footerSizeInBytes << "]";
}

}  // namespace rtcp
}  // namespace pipeline
}  // namespace tavrin
