#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

// A temporary maximum bit-rate request (TMMBR, RFC 5104 section 4.2.1) of one subscription.
struct TemporaryMaximumMediaStreamBitRateRequest {
    uint32_t SubscriptionStreamId = 0;
    uint32_t SenderSsrc = 0;
    uint32_t MediaSsrc = 0;
    uint64_t BitRateBitsPerSecond = 0;
    uint32_t Overhead = 0;  // measured per-packet overhead in bytes
};

inline bool operator==(const TemporaryMaximumMediaStreamBitRateRequest& a,
                       const TemporaryMaximumMediaStreamBitRateRequest& b) {
    return a.SubscriptionStreamId == b.SubscriptionStreamId && a.SenderSsrc == b.SenderSsrc &&
           a.MediaSsrc == b.MediaSsrc && a.BitRateBitsPerSecond == b.BitRateBitsPerSecond && a.Overhead == b.Overhead;
}

inline std::ostream& operator<<(std::ostream& stream, const TemporaryMaximumMediaStreamBitRateRequest& request) {
    return stream << "TemporaryMaximumMediaStreamBitRateRequest[SubscriptionStreamId=" << request.SubscriptionStreamId
                  << ", SenderSsrc=" << request.SenderSsrc << ", MediaSsrc=" << request.MediaSsrc
                  << ", BitRateBitsPerSecond=" << request.BitRateBitsPerSecond << ", Overhead=" << request.Overhead
                  << "]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
