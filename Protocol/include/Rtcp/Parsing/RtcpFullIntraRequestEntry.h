#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One FCI entry of a full intra request (RFC 5104 section 4.3.1), 8 bytes: the SSRC of the media
// sender asked for a key frame, the command sequence number and 24 reserved bits.
struct RtcpFullIntraRequestEntry {
    static constexpr size_t kLength = 8;

    uint32_t mediaSsrc = 0;
    uint8_t sequenceNumber = 0;
    uint32_t reserved = 0;
};

inline bool operator==(const RtcpFullIntraRequestEntry& a, const RtcpFullIntraRequestEntry& b) {
    return a.mediaSsrc == b.mediaSsrc && a.sequenceNumber == b.sequenceNumber && a.reserved == b.reserved;
}

inline std::ostream& operator<<(std::ostream& stream, const RtcpFullIntraRequestEntry& entry) {
    return stream << "RtcpFullIntraRequestContent[MediaSsrc[" << entry.mediaSsrc << "], SequenceNumber["
                  << static_cast<uint32_t>(entry.sequenceNumber) << "], Reserved[" << entry.reserved << "]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
