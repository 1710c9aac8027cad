/*
 * Gives the reasons for a bit-rate limit fixed 32-bit codes and writes them to a stream as text.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Why a notified temporary maximum bit rate holds: the side of the path that limits it.
enum class RtcpTemporaryMaximumMediaStreamBitRateLimitationReason : uint32_t {
    // The values are explicit, so reordering or inserting names leaves the existing codes as they
    // are. Any uint32_t can be cast to this type, listed or not.
    None = 0,
    UploadLimited = 1,
    DownloadLimited = 2,
    PublisherLimited = 3,
    NetworkLimited = 4,
};

inline std::ostream& operator<<(std::ostream& stream, RtcpTemporaryMaximumMediaStreamBitRateLimitationReason reason) {
    switch (reason) {
        case RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::None:
            return stream << "None";
        case RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::UploadLimited:
            return stream << "UploadLimited";
        case RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::DownloadLimited:
            return stream << "DownloadLimited";
        case RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::PublisherLimited:
            return stream << "PublisherLimited";
        case RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::NetworkLimited:
            return stream << "NetworkLimited";
    }
    // Reached only by a value that matches no enumerator. A reason cast from 7 prints as the type
    // name followed by "=7]", so the raw number stays readable in the text.
    return stream << "[Unknown tavrin::protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason="
                  << static_cast<uint32_t>(reason) << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
