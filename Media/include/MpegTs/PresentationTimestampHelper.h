#pragma once

#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
struct PresentationTimestampRolloverCounter;
}  // namespace parsing

class PresentationTimestampHelper final {
public:
    // The 33-bit PTS as a 90 kHz count: unchanged without a counter, extended across wrap-arounds
    // (and moved by its offset) with one, whose state advances.
    static uint64_t ConvertTo90kHzRtpTimeStamp(
        uint64_t presentationTimestamp,
        const boost::optional<parsing::PresentationTimestampRolloverCounter*>& rolloverCounter);
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
