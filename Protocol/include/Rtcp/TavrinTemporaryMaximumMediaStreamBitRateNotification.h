#pragma once

#include "Protocol/BitRate/BitRateSource.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateLimitationReason.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The system's own bit-rate notification (a TMMBN variant, announced as "tavrin-tmmbn"): the bit rate that
// now holds for MediaSsrc, why, and where it came from.
struct TavrinTemporaryMaximumMediaStreamBitRateNotification {
    boost::optional<parsing::RtcpSenderSsrc> SenderSsrc;  // absent when unknown
    uint32_t MediaSsrc = 0;
    uint64_t BitRateBitsPerSecond = 0;
    parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason Reason =
        parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::None;
    uint32_t Overhead = 0;  // per-packet overhead in bytes
    boost::optional<bitrate::BitRateSource> BitRateSource;
};

inline bool operator==(const TavrinTemporaryMaximumMediaStreamBitRateNotification& a,
                       const TavrinTemporaryMaximumMediaStreamBitRateNotification& b) {
    const bool sameSender = a.SenderSsrc.has_value() == b.SenderSsrc.has_value() &&
                            (!a.SenderSsrc || a.SenderSsrc->ssrcIdentifier == b.SenderSsrc->ssrcIdentifier);
    return sameSender && a.MediaSsrc == b.MediaSsrc && a.BitRateBitsPerSecond == b.BitRateBitsPerSecond &&
           a.Reason == b.Reason && a.Overhead == b.Overhead && a.BitRateSource == b.BitRateSource;
}

inline std::ostream& operator<<(std::ostream& stream,
                                const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    stream << "TavrinTemporaryMaximumMediaStreamBitRateNotification[SenderSsrc=";
    if (notification.SenderSsrc) {
        stream << *notification.SenderSsrc;
    } else {
        stream << "N/A";
    }
    stream << ", MediaSsrc=" << notification.MediaSsrc << ", BitRateBitsPerSecond=" << notification.BitRateBitsPerSecond
           << ", Reason=" << notification.Reason << ", Overhead=" << notification.Overhead << ", BitRateSource=";
    if (notification.BitRateSource) {
        stream << *notification.BitRateSource;
    } else {
        stream << "N/A";
    }
    return stream << "]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
